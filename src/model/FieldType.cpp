/*
 * Maps field-type codes to their enumerator names and sorts them into the groups the writers test:
 * binary, memo, large object (binary or memo), date/time and numeric. The name table is indexed by
 * the code itself, so its order must match the enum declaration entry for entry.
 */
#include "model/FieldType.h"

#include <array>

namespace tabulex {

namespace {
// One name per enumerator, ftUnknown (0) through ftSingle (51). An enumerator added without a
// matching entry here gets the name "ftUnknown" from FieldTypeName.
constexpr std::array<std::string_view, 52> kNames = {
    "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
    "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
    "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
    "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
    "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
    "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
    "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
    "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
    "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
    "ftObject",       "ftSingle",
};
} // namespace

std::string_view FieldTypeName(TFieldType type) {
    // TFieldType is an unsigned 8-bit type, so only the upper bound needs checking; for example,
    // code 60 is past the 52 entries and yields "ftUnknown".
    return type < kNames.size() ? kNames[type] : kNames[ftUnknown];
}

bool IsBinaryFieldType(TFieldType type) {
    // ftBytes and ftTypedBinary are not in this list, so they are not counted as binary or as
    // large objects.
    return type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob;
}

bool IsMemoFieldType(TFieldType type) {
    return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsLargeObjectFieldType(TFieldType type) {
    return IsBinaryFieldType(type) || IsMemoFieldType(type);
}

bool IsDateTimeFieldType(TFieldType type) {
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
           type == ftTimeStampOffset;
}

// ftLongWord, ftExtended and ftSingle also reach the default branch and return false.
bool IsNumericFieldType(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
        return true;
    default:
        return false;
    }
}

} // namespace tabulex
