#pragma once

#include "writer/FlatFileWriter.h"
#include "writer/json/JsonDateText.h"
#include "writer/json/JsonText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tabulex {

//! Writes a table as JSON in one of four layouts: a named array inside an object, a bare
//! array, a comma-separated series of objects, or one object per line. Numbers and Booleans
//! are written bare, dates with a date format as ISO 8601 time stamps, the rest as strings.
//! Every layout but the series is valid JSON whatever the data (the series is a valid JSON
//! array once put between brackets; each line of the line layout is a JSON document).
class TJsonWriter : public TFlatFileWriter {
public:
    enum class TLayout { ArrayWithName, ArrayWithoutName, OneByOne, Lines };

    std::string_view ClassName() const override { return "TJsonWriter"; }
    //! Takes the field count and the regional decimal separator, opens the file and writes
    //! the start of the layout.
    void BeforeWork() override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view value) override;
    void Write() override;
    //! Writes the end of the layout and closes the file.
    void AfterWork() override;
    void InitBySourceTableStruct(const TTableStruct& source) override;
    bool NeedReadSourceSample() const override { return true; }
    //! Detects the date formats and numeric columns anew from the sample rows, in place of
    //! those of the column map (several source items into one file).
    void ReadSourceSample(const TSampleRows& rows) override;

    //! The source type of the session being run ("Table", "Query", "TableSet"). Values are
    //! typed by the source field types for these database sources; for any other source
    //! type, or when the source gave no field types, by the column map's numeric marks.
    void SetSessionSourceType(const std::string& sourceType);
    const std::string& SessionSourceType() const { return FSessionSourceType; }
    //! The layout JsonFormat names: "Array With Name", "Array Without Name", "One By One";
    //! every other text (such as "JSON Lines" and "MongoDB Export Format") one object a line.
    TLayout Layout() const;

    std::string JsonFormat;
    //! Name of the array of "Array With Name"; empty gives the table name, else the file name.
    std::string ArrayName;
    int FieldCount = 0;
    std::string LocaleDecimalSeparator = ".";

private:
    enum class TKind { Text, Number, Boolean, Date };
    struct TField {
        TKind Kind = TKind::Text;
        TJsonDateFormat DateFormat;
        //! A date field of a typed source: its values are dates of this type, read as such.
        TFieldType KnownDate = ftUnknown;
        //! The escaped name, a colon: what precedes the value.
        std::string Lead;
    };

    void PrepareFields();
    TField PlanField(std::size_t index);
    const TTableStruct* ColumnMap() const;
    bool TypedBySource() const;
    void AppendValue(const TField& field, std::string_view value);

    std::string FSessionSourceType;
    TLayout FLayout = TLayout::Lines;
    std::unique_ptr<TJsonEscaper> FEscaper;
    std::unique_ptr<TJsonDateReader> FDates;
    std::vector<TField> FFields;
    //! The column map with the date formats and numeric marks detected from a sample.
    std::optional<TTableStruct> FSampleMap;
    bool FFirstMember = true;
    std::int64_t FRecordsWritten = 0;
    //! Values of date fields that their format could not read, written as null.
    std::int64_t FUnreadDates = 0;
};

//! TTableStruct::ReadSourceSampleForToFile under its earlier name.
void ReadSampleIntoStruct(TTableStruct& dest, const TSampleRows& rows, TDateFormatParser& parser);

} // namespace tabulex
