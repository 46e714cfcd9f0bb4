#pragma once

#include "dialect/DBHelper.h"
#include "format/DateFormatParser.h"
#include "format/NumberFormatParser.h"
#include "source/TableStruct.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Builds the statements of an SQL script for one target dialect: once per run a template
//! with one placeholder per field, and for every record the SQL literal of each value.
//! Names are quoted and texts escaped by the dialect helper; numbers always reach the script
//! as valid numbers and dates as the dialect's literal form, so no value can end its literal.
class TSqlCreator {
public:
    //! How the values of a field are written.
    enum class TFieldKind { Text, Date, Numeric, Boolean, Binary };

    TSqlCreator();
    ~TSqlCreator();
    TSqlCreator(const TSqlCreator&) = delete;
    TSqlCreator& operator=(const TSqlCreator&) = delete;

    //! Takes the destination structure (not owned): database type, schema, table, mode,
    //! update key, date formats, null-if texts, numeric marks and, when it has one, the type
    //! map. Makes the dialect helper and date parser when the database type changes; an
    //! unknown type throws.
    void SetTableStruct(const TTableStruct* tableStruct);
    //! The item's source: its table name (the table written to when the destination names
    //! none) and its field names in reader order with their types. Source field types type
    //! the values when the destination structure has no type map of its own.
    void SetSource(const std::string& tableName, const std::vector<std::string>& fieldNames,
                   const TFieldTypeMap& fieldTypes);
    //! Classifies the fields and builds the statement of the mode for these destination
    //! field names (index i is reader column i). Throws, before anything is written, when
    //! there is no database type or table, when "Update" or "Upsert" has no key among the
    //! fields, when an UPDATE would set nothing, or when the dialect has no upsert.
    void Prepare(const std::vector<std::string>& fieldNames);

    //! The mode of the destination structure in lower case ("insert", "update", "upsert",
    //! "replace").
    std::string Mode() const;
    //! "delete from " + the qualified table + ";" CR LF.
    std::string DeleteStatement() const;
    //! The statement with its placeholders, then ";" and CR LF (for descriptions and tests).
    const std::string& Template() const { return FTemplate; }

    //! The text that stands for field i's value expression in the statement of a record
    //! holding value: null, the dialect's current-date word, or the expression with the
    //! value's literal in place of the placeholder. Throws when the value cannot be written
    //! as the field's kind (a number text that is no number, a date that is no date).
    void RenderValue(std::size_t index, std::string_view value, std::string& out);
    //! The text that stands for field i's value expression when the source value is NULL.
    void RenderNull(std::size_t index, std::string& out) const;
    //! One line per field whose timestamps had more fraction digits than the dialect keeps:
    //! how many values were cut and to how many digits; empty when none was cut.
    std::vector<std::string> FractionCutNotes() const;
    //! Appends the statement of a record whose fields rendered as given, ";" and CR LF.
    void AppendStatement(const std::vector<std::string>& rendered, std::string& out) const;

    std::size_t FieldCount() const { return FFields.size(); }
    const std::string& FieldName(std::size_t index) const { return FFields[index].Name; }
    TFieldKind FieldKind(std::size_t index) const { return FFields[index].Kind; }

    //! The destination structure (not owned).
    const TTableStruct* TableStruct = nullptr;
    //! The helper of the structure's database type (owned).
    std::unique_ptr<TDBHelper> Helper;
    //! The date parser of the structure's database type (owned).
    std::unique_ptr<TDateFormatParser> DateParser;
    //! One distinct placeholder name per field, in field order.
    std::vector<std::string> ParamNames;
    //! One value expression per field, in field order.
    std::vector<std::string> ValueExpressions;
    //! The field classification of the run, by destination name.
    std::vector<std::string> DateFields, NumericFields, LargeObjectFields;
    //! Source fields whose source type is numeric.
    std::vector<std::string> SourceNumericFields;
    //! Per field, the number form detected from its first value (nfUndefined until then).
    std::vector<TNumberFormat> NumberFormats;
    TNumberFormatParser NumberParser;

private:
    struct TField {
        std::string Name;
        TFieldKind Kind = TFieldKind::Text;
        //! The type the field was classified by; ftUnknown when no type was known.
        TFieldType Type = ftUnknown;
        //! Date values of a typed source: read in the reader's known form, never guessed.
        bool KnownDate = false;
        //! A typed timestamp: its values keep a fraction of TimeFractionDigits digits.
        bool Fraction = false;
        //! Values of this field whose fraction lost digits other than zeros.
        std::int64_t FractionCuts = 0;
        std::string DateFormat;
        bool HasNullIf = false;
        std::string NullIf;
        //! A typed non-text field: an empty value is a null, never an empty string.
        bool EmptyIsNull = false;
        //! The value expression around the placeholder.
        std::string Prefix, Suffix;
    };
    //! A piece of the statement: fixed text, or the value expression of a field.
    struct TPart {
        std::string Text;
        int Field = -1;
    };

    void ClassifyField(std::size_t index, TField& field) const;
    void ClassifyFields(const std::vector<std::string>& fieldNames);
    std::string ChoosePlaceholderStem() const;
    std::string DateExpression(const TField& field, const std::string& placeholder) const;
    std::string Statement(const std::vector<std::string>& names) const;
    std::string InsertStatement(const std::vector<std::string>& names) const;
    std::string UpdateStatement(const std::vector<std::string>& names) const;
    std::size_t KeyIndex(const std::vector<std::string>& names) const;
    void SplitTemplate(const std::string& statement, const std::string& stem);

    void DateLiteral(TField& field, std::string_view value, std::string& out);
    std::string KnownDateText(TField& field, const std::string& value);
    void NumericLiteral(std::size_t index, const TField& field, std::string_view value,
                        std::string& out);
    void BooleanLiteral(const TField& field, std::string_view value, std::string& out) const;
    std::string TableName() const;

    std::string FDBType;
    std::string FSourceTable;
    std::vector<std::string> FSourceNames;
    TFieldTypeMap FSourceTypes;
    std::vector<TField> FFields;
    std::vector<TPart> FParts;
    std::string FTemplate;
};

} // namespace tabulex
