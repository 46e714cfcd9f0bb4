/*
 * Compares names without regard to ASCII case, resets and queries a table structure, and analyses
 * sample rows for a file destination. The analysis walks FieldNames in order and asks the date
 * parser about each field's sample column first. Only when no usable date format comes back does
 * it run the numeric test, whose column passes when all its non-blank values are plain decimals.
 * Results go to DateFormats and NumericFields, which are emptied only when there are sample rows.
 */
#include "source/TableStruct.h"

#include "format/DateFormatParser.h"
#include "source/SourceError.h"

#include <algorithm>
#include <stdexcept>

namespace tabulex {

namespace {

//! A decimal number with "." as separator and no thousands separators ("12", "-3.5", "1E5").
bool IsPlainDecimal(std::string_view text) {
    // digits counts mantissa digits on both sides of the point, so "-3.5" gives 2 and ".5" gives
    // 1, while "-" or "." alone give 0 and fail; a leftover comma or space stops i short of n.
    std::size_t i = 0, n = text.size(), digits = 0;
    auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    for (; digit(i); ++i)
        ++digits;
    if (i < n && text[i] == '.')
        for (++i; digit(i); ++i)
            ++digits;
    if (digits == 0)
        return false;
    // An exponent needs a digit after its optional sign: "1E5" passes, "1E" and "1E+" fail.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

bool IsNumericSampleColumn(const TSampleRows& rows, std::size_t column) {
    // A column past the first row's width, or any shorter row, is not numeric; empty and "N/A"
    // values are skipped, so a column of only those fails because any stays false.
    if (rows.empty() || rows[0].size() <= column)
        return false;
    bool any = false;
    for (const auto& row : rows) {
        if (column >= row.size())
            return false;
        const std::string& value = row[column];
        if (value.empty() || UpperCase(value) == "N/A")
            continue;
        if (!IsPlainDecimal(value))
            return false;
        any = true;
    }
    return any;
}

} // namespace

// Only A to Z are folded; "abc" sorts before "ABD", and "Name" and "NAME" are one key of a
// TFieldTypeMap.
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

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& rows, TDateFormatParser& parser) {
    if (rows.empty())
        return;
    // Clearing after the empty check lets an empty sample keep an earlier analysis.
    DateFormats.Clear();
    NumericFields.clear();
    const std::size_t n = rows[0].size();
    for (const std::string& name : FieldNames) {
        // i is the first position holding exactly this name, so a name listed twice reads its
        // first column both times.
        std::size_t i = 0;
        while (FieldNames[i] != name)
            ++i;
        // Only the first row's width counts: with three sample columns the fourth field (i = 3)
        // throws.
        if (i + 1 > n)
            throw ESourceError("TTableStruct.ReadSourceSampleForToFile, FieldName: " + name +
                               " FieldIndex: " + std::to_string(i) + " > " +
                               " Source Column Count: " + std::to_string(n) + " - 1");
        std::string format = parser.DetectColumnDateFormat(rows, i);
        std::string upper = UpperCase(format);
        if (upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos &&
            format != "yyyymm" && format != "yymmdd") {
            DateFormats.Set(name, parser.TranslateDateFormat(format));
            continue;
        }
        // Reached only when no date format was accepted, so no field is both dated and numeric.
        if (IsNumericSampleColumn(rows, i))
            NumericFields.push_back(name);
    }
}

} // namespace tabulex
