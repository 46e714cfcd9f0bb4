/*
 * Turns catalogue date formats into DB2 format strings and cleans values to suit them.
 */
#include "dialect/DB2DateFormatParser.h"

#include "dialect/DateZone.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

namespace tabulex {

using namespace formattext;

namespace {
std::string FractionTemplate(int n) {
    return "FF" + std::to_string(n);
}
} // namespace

std::string TDB2DateFormatParser::TranslateDateFormat(std::string_view format) const {
    // FractionTemplate builds "FF" followed by the count, e.g. "FF3" for 3. The whole format is
    // then uppercased.
    return UpperCase(ReplaceFractionLetters(format, FractionTemplate));
}

std::string TDB2DateFormatParser::FieldTypeDateFormat(std::string_view format, TFieldType) const {
    std::string f = PrepareFieldFormat(format);
    f = ReplaceExcelFormatNames(f);
    // " TZR" is removed with its blank first, then any TZR left. The first T becomes a blank and a
    // trailing Z is dropped.
    f = ReplaceAll(ReplaceAll(f, " TZR", ""), "TZR", "");
    f = ReplaceFirst(f, "T", " ");
    return EndsWith(f, "Z") ? f.substr(0, f.size() - 1) : f;
}

std::string TDB2DateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    std::string v = TranslateAmPm(value, a);
    v = TranslateMonthNames(v, a);
    v = UnwrapIsoDate(v, a);
    // For the zone-before-year layout, RemoveZoneBeforeYear finishes the cleaning, and the zone, T
    // and Z steps are skipped.
    if (a == kZoneBeforeYear)
        return RemoveZoneBeforeYear(v);
    v = RemoveTimeZone(v, a);
    // A day name such as Tue or Thu is no date-time separator.
    if (!Contains(a, "dy"))
        v = ReplaceTSeparator(v);
    return RemoveTrailingZ(v);
}

} // namespace tabulex
