#pragma once

#include "model/FieldType.h"
#include "platform/Strings.h"

#include <map>
#include <string>
#include <vector>

namespace tabulex {

class TDateFormatParser;

//! Orders names without regard to ASCII letter case, as the name lookups of a structure do.
struct TNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using TFieldTypeMap = std::map<std::string, TFieldType, TNameLess>;
//! Up to ten rows of a source's raw value texts, in reader column order.
using TSampleRows = std::vector<std::vector<std::string>>;

//! The columns of one source or destination: names in output order, field types, date
//! formats, numeric marks and null texts per field, and the statement mode of SQL output.
class TTableStruct {
public:
    virtual ~TTableStruct() = default;

    std::string DBType;
    TNameValueList DateFormats;
    TNameValueList NullIfTexts;
    std::vector<std::string> NumericFields;
    std::vector<std::string> AllFieldNames;
    TNameValueList FieldDBTypes;
    TFieldTypeMap FieldTypes;
    std::vector<std::string> FieldNames;
    std::string SchemaName;
    std::string TableName;
    std::string Mode = "Replace";
    std::string UpdateKey;

    void Clear();
    void SetFieldNames(const std::vector<std::string>& names) { FieldNames = names; }
    //! One name=type-name entry per field name, for debug descriptions.
    TNameValueList FieldTypeNames() const;
    //! The field type of name, ftUnknown when the name has none.
    TFieldType FieldTypeOf(std::string_view name) const;
    bool IsNumericField(std::string_view name) const;
    //! The sample analysis of a file destination: for each field name, the date format that
    //! parser detects over its sample column, in the parser's dialect form (none for "Cannot
    //! Detect", the Excel numbers, "yyyymm" and "yymmdd"), else a numeric mark when every
    //! value that is not empty or "N/A" is a plain decimal number. Field i reads sample
    //! column i. No rows change nothing; a field without a sample column throws.
    void ReadSourceSampleForToFile(const TSampleRows& rows, TDateFormatParser& parser);
};

} // namespace tabulex
