#include "dialect/PostgresDateFormatParser.h"

#include "format/TextRoutines.h"
#include "platform/Strings.h"

namespace tabulex {

using namespace formattext;

namespace {
std::string FractionTemplate(int n) {
    return n < 4 ? "MS" : "US";
}
} // namespace

std::string TPostgresDateFormatParser::TranslateDateFormat(std::string_view format) const {
    std::string f = ReplaceFractionLetters(format, FractionTemplate);
    f = ReplaceAll(ReplaceAll(f, "TZ", "tz"), "Time", "time");
    if (format != "CANNOT DETECT")
        f = ReplaceAll(f, "T", "\"T\"");
    return UpperCase(f);
}

std::string TPostgresDateFormatParser::FieldTypeDateFormat(std::string_view format,
                                                           TFieldType) const {
    std::string f =
        Contains(UpperCase(format), "EXCEL") ? std::string(format) : PrepareFieldFormat(format);
    f = ReplaceAll(f, "EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS");
    f = ReplaceAll(f, "EXCEL DATE", "YYYY-MM-DD");
    f = ReplaceAll(f, "EXCEL TIME", "HH24:MI:SS");
    return ReplaceAll(ReplaceAll(f, " TZR", ""), "TZR", "");
}

std::string TPostgresDateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    std::string v = TranslateAmPm(value, a);
    v = TranslateMonthNames(v, a);
    v = UnwrapIsoDate(v, a);
    return RemoveTimeZone(v, a);
}

} // namespace tabulex
