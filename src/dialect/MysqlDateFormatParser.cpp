/*
 * Turns detected date formats into MySQL str_to_date specifiers and reshapes values so that
 * str_to_date can read them. TranslateDateFormat maps each format word to a %-specifier.
 * FieldTypeDateFormat also expands the Excel names and removes the zone and day-name parts that
 * the values lose in CleanValue. RewriteValue handles only the formats that RewriteFormats lists.
 */
#include "dialect/MysqlDateFormatParser.h"

#include "format/Regex.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

namespace tabulex {

using namespace formattext;

std::string TMysqlDateFormatParser::TranslateDateFormat(std::string_view format) const {
    static const TRegex fractionRun("f+");
    std::string f(format);
    // Order matters: "yyyy" is replaced before "yy" and "hh24" before "hh", so a long word is
    // never split into two short specifiers.
    for (auto [from, to] : {std::pair{"yyyy", "%Y"},
                            {"yy", "%y"},
                            {"mm", "%m"},
                            {"mon", "%M"},
                            {"dy", "%w"},
                            {"dd", "%d"},
                            {"hh24", "%H"},
                            {"hh", "%h"},
                            {"mi", "%i"},
                            {"ss", "%s"},
                            {"AM", "%p"}})
        f = ReplaceAll(f, from, to);
    // Every run of f letters becomes one "%f". A format that already held "%f" gets its f replaced
    // as well, giving "%%f", which the next line turns back.
    f = fractionRun.ReplaceAll(f, "%f");
    return ReplaceAll(f, "%%f", "%f");
}

std::string TMysqlDateFormatParser::FieldTypeDateFormat(std::string_view format, TFieldType) const {
    std::string f = PrepareFieldFormat(format);
    f = ReplaceAll(f, "Excel DateTime", "%Y-%m-%d %H:%i:%s");
    f = ReplaceAll(f, "Excel Date", "%Y-%m-%d");
    f = ReplaceAll(f, "Excel Time", "%H:%i:%s");
    // A meridiem placed before the time is moved after it, matching the value that RewriteValue
    // moves the same way.
    f = ReplaceAll(f, "%p %h:%i:%s", "%h:%i:%s %p");
    for (const char* gone : {" TZR", "TZR", "GMT,", "%w,", "%w "})
        f = ReplaceAll(f, gone, "");
    return TrimWhiteSpace(f);
}

std::vector<std::string> TMysqlDateFormatParser::RewriteFormats() const {
    std::vector<std::string> formats;
    // Every catalogue format whose name holds "TZR" in any letter case, plus the four named below.
    for (const TDateFormatEntry& e : TDateFormatDetector::Catalogue()) {
        if (Contains(UpperCase(e.Name), "TZR"))
            formats.push_back(e.Name);
    }
    for (const char* name : {"yyyy-mm-dd hh24:mi:ss.fffffff", "yyyy/mm/dd AM hh:mi:ss",
                             "yyyy-mm-dd AM hh:mi:ss", "dy, dd mon yyyy"})
        formats.push_back(name);
    return formats;
}

std::string TMysqlDateFormatParser::RewriteValue(const std::string& v, const std::string& a) {
    // Seven fraction digits are cut to six by dropping the last character: ".1234567" becomes
    // ".123456". An empty value stays empty.
    if (a == "yyyy-mm-dd hh24:mi:ss.fffffff")
        return v.empty() ? v : v.substr(0, v.size() - 1);
    if (a == "yyyy-mm-dd hh24:mi:ss.fffffff TZR") {
        std::string t = TrimWhiteSpace(RemoveTimeZone(v, a));
        return t.empty() ? t : t.substr(0, t.size() - 1);
    }
    if (a == "yyyy/mm/dd AM hh:mi:ss" || a == "yyyy-mm-dd AM hh:mi:ss") {
        // "2020/03/05 PM 02:30:00" gives w "PM" and becomes "2020/03/05 02:30:00 PM".
        const std::string w(Before(After(v, " "), " "));
        return ReplaceFirst(v, " " + w, "") + " " + w;
    }
    if (a == "dy mon dd hh24:mi:ss TZR yyyy") {
        if (v.size() < 10)
            return v;
        // The year is moved in front of the zone. "Thu Mar 05 14:30:00 +0100 2020" becomes "Thu
        // Mar 05 14:30:00 2020 +0100".
        const std::string year = v.substr(v.size() - 4);
        const std::string rest = v.substr(0, v.size() - 5);
        const std::string zone = rest.substr(rest.size() - 5);
        return rest.substr(0, rest.size() - 5) + year + " " + zone;
    }
    return v;
}

std::string TMysqlDateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    std::string v = TranslateMonthNames(value, a);
    v = TranslateAmPm(v, a);
    v = UnwrapIsoDate(v, a);
    v = RemoveTimeZone(v, a);
    return RemoveDayName(v, a);
}

} // namespace tabulex
