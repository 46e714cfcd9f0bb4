/*
 * Translates detected date formats into PostgreSQL to_timestamp templates and cleans values for
 * them. Fractions become MS or US, and a literal T is quoted. The field-type format drops TZR, and
 * CleanValue removes the zone from values to match, with a separate rule for the format whose zone
 * stands before the year.
 */
#include "dialect/PostgresDateFormatParser.h"

#include "dialect/DateZone.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

namespace tabulex {

using namespace formattext;

namespace {
std::string FractionTemplate(int n) {
    // One to three fraction letters become MS (milliseconds); four or more become US
    // (microseconds).
    return n < 4 ? "MS" : "US";
}
} // namespace

std::string TPostgresDateFormatParser::TranslateDateFormat(std::string_view format) const {
    std::string f = ReplaceFractionLetters(format, FractionTemplate);
    // "TZ" and "Time" are lowered first so the T quoting skips them; UpperCase restores them.
    f = ReplaceAll(ReplaceAll(f, "TZ", "tz"), "Time", "time");
    if (format != "CANNOT DETECT")
        f = ReplaceAll(f, "T", "\"T\"");
    return UpperCase(f);
}

std::string TPostgresDateFormatParser::FieldTypeDateFormat(std::string_view format,
                                                           TFieldType) const {
    std::string f =
        Contains(UpperCase(format), "EXCEL") ? std::string(format) : PrepareFieldFormat(format);
    f = ReplaceExcelFormatNames(f);
    return ReplaceAll(ReplaceAll(f, " TZR", ""), "TZR", "");
}

std::string TPostgresDateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    std::string v = TranslateAmPm(value, a);
    v = TranslateMonthNames(v, a);
    v = UnwrapIsoDate(v, a);
    // The format whose zone stands before the year has its own removal step.
    if (a == kZoneBeforeYear)
        return RemoveZoneBeforeYear(v);
    return RemoveTimeZone(v, a);
}

} // namespace tabulex
