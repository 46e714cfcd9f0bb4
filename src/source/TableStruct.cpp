#include "source/TableStruct.h"

#include <algorithm>

namespace tabulex {

bool TNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
        return lower(x) < lower(y);
    });
}

void TTableStruct::Clear() {
    DateFormats.Clear();
    NullIfTexts.Clear();
    NumericFields.clear();
    AllFieldNames.clear();
    FieldDBTypes.Clear();
    FieldTypes.clear();
    FieldNames.clear();
    SchemaName.clear();
    TableName.clear();
    UpdateKey.clear();
    Mode = "Replace";
}

TNameValueList TTableStruct::FieldTypeNames() const {
    TNameValueList result;
    for (const std::string& name : FieldNames)
        result.Set(name, FieldTypeName(FieldTypeOf(name)));
    return result;
}

TFieldType TTableStruct::FieldTypeOf(std::string_view name) const {
    auto it = FieldTypes.find(name);
    return it == FieldTypes.end() ? ftUnknown : it->second;
}

bool TTableStruct::IsNumericField(std::string_view name) const {
    return std::any_of(NumericFields.begin(), NumericFields.end(),
                       [&](const std::string& n) { return SameText(n, name); });
}

} // namespace tabulex
