#pragma once

#include "writer/FlatFileWriter.h"
#include "writer/sql/SqlCreator.h"

#include <optional>
#include <string>
#include <vector>

namespace tabulex {

//! Writes an SQL script that loads the exported records into a table of a chosen database
//! product: one INSERT, UPDATE or upsert statement per record, after a statement that
//! empties the table in mode "Replace". The statements come from its TSqlCreator.
class TSqlWriter : public TFlatFileWriter {
public:
    std::string_view ClassName() const override { return "TSqlWriter"; }
    //! Keeps the destination structure and hands it to the creator.
    void SetDestTableStruct(const TTableStruct* dest) override;
    //! Also tells the creator the source table and the source field types.
    void InitBySourceTableStruct(const TTableStruct& source) override;
    bool NeedReadSourceSample() const override { return true; }
    //! Detects the date formats and numeric columns anew from the sample rows, in place of
    //! those of the column map (several source items into one file).
    void ReadSourceSample(const TSampleRows& rows) override;
    //! Builds the statement template, then opens the file and, in mode "Replace", writes the
    //! delete statement. A template that cannot be built fails before the file is touched.
    void BeforeWork() override;
    void BeginRecord() override;
    //! Renders field index's value into the record's statement.
    void SetValue(int index, std::string_view value) override;
    //! null, whatever the field's kind: an empty text stays ''.
    void SetNull(int index) override;
    //! Closes the file; warns of timestamps whose fraction lost digits.
    void AfterWork() override;
    //! Writes the record's statement; a field that got no value fails the record.
    void Write() override;

    TSqlCreator& Creator() { return FCreator; }
    //! The statement with its placeholders, then ";" and CR LF.
    const std::string& StatementTemplate() const { return FCreator.Template(); }

private:
    const TTableStruct* ColumnMap() const;
    void PrepareTemplate();

    TSqlCreator FCreator;
    //! The column map with the date formats and numeric marks detected from a sample.
    std::optional<TTableStruct> FSampleMap;
    std::vector<std::string> FRendered;
    std::vector<bool> FIsSet;
};

} // namespace tabulex
