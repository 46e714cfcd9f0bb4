#include "dialect/AccessDateFormatParser.h"

#include "format/TextRoutines.h"
#include "platform/Strings.h"

#include <algorithm>

namespace tabulex {

namespace {
// Day, month and year between points; the point that may close the year ("15.01.2020.")
// is no part of it.
formattext::TThreePieces SplitDayMonthYear(std::string_view date) {
    formattext::TThreePieces d = formattext::SplitThree(date, '.');
    d.Third.erase(std::min(d.Third.find('.'), d.Third.size()));
    return d;
}
} // namespace

using namespace formattext;

std::string TAccessDateFormatParser::TranslateDateFormat(std::string_view format) const {
    return ReplaceAll(ReplaceAll(format, "hh24", "hh"), "f", "n");
}

std::vector<std::string> TAccessDateFormatParser::RewriteFormats() const {
    return {"yyyy.mm.dd",
            "dd.mm.yyyy",
            "yyyymmdd",
            "yyyymm",
            "yymmdd",
            "dd/mm/yy",
            "dd.mm.yy",
            "dd-mm-yy",
            "yy.mm.dd",
            "yy/mm/dd",
            "dd mon yy",
            "mon dd, yy",
            "yyyy-mm-ddThh24:mi:ss.fff",
            "mm.dd.yyyy hh24.mi.ss",
            "dd.mm.yyyy hh24:mi:ss",
            "yyyymmdd hh24:mi:ss",
            "yyyy_mm_dd_hh24:mi:ss",
            "yyyy_mm_dd hh24:mi:ss",
            "yyyy_mm_dd hh24_mi_ss",
            "yyyy-mm-dd-hh24.mi.ss.ffffff",
            "yyyy-mm-dd hh24.mi.ss.ff",
            "yyyy.mm.dd hh24:mi:ss.fff",
            "yyyymmddhh24miss",
            "dd.mm.yyyy.",
            "dd.mm.yyyy. hh24:mi:ss",
            "yyyy:mm:dd",
            "yyyy:mm:dd hh24:mi:ss",
            "yyyy:mm:dd hh24:mi:ssTZR",
            "dd/mon/yyyy:hh24:mi:ss TZR",
            "yyyy-mm-dd hh24:mi:ss UTC",
            "dy mon dd hh24:mi:ss TZR yyyy"};
}

std::string TAccessDateFormatParser::RewriteValue(const std::string& v, const std::string& a) {
    const size_t n = v.size();
    auto sub = [&](size_t from, size_t to) { return std::string(Sub(v, from, to)); };
    if (a == "yyyy.mm.dd" || a == "dd.mm.yyyy")
        return ReplaceAll(v, ".", "-");
    if (a == "yyyymmdd")
        return n == 8 ? sub(1, 4) + "-" + sub(5, 6) + "-" + sub(7, 8) : v;
    if (a == "yyyymm")
        return sub(1, 4) + "-" + sub(5, 6) + "-01";
    if (a == "yymmdd")
        return n == 6 ? sub(1, 2) + "-" + sub(3, 4) + "-" + sub(5, 6) : v;
    if (a == "dd/mm/yy" || a == "dd.mm.yy" || a == "dd-mm-yy")
        return n == 8 ? sub(7, 8) + "-" + sub(4, 5) + "-" + sub(1, 2) : v;
    if (a == "yy.mm.dd")
        return n == 8 ? ReplaceAll(v, ".", "-") : v;
    if (a == "yy/mm/dd")
        return n == 8 ? ReplaceAll(v, "/", "-") : v;
    if (a == "dd mon yy") {
        if (n < 9)
            return v;
        const std::string afterFirst(After(v, " "));
        return sub(n - 1, n) + " " + TrimWhiteSpace(Before(afterFirst, " ")) + " " +
               TrimWhiteSpace(Before(v, " "));
    }
    if (a == "mon dd, yy") {
        if (n < 9)
            return v;
        const std::string afterBlank(After(v, " "));
        return TrimWhiteSpace(After(v, ",")) + " " + TrimWhiteSpace(Before(v, " ")) + " " +
               TrimWhiteSpace(Before(afterBlank, ","));
    }
    if (a == "yyyy-mm-ddThh24:mi:ss.fff")
        return ReplaceAll(v, "T", " ");
    if (a == "mm.dd.yyyy hh24.mi.ss")
        return ReplaceAll(DatePart(v), ".", "/") + " " + ReplaceAll(TimePart(v), ".", ":");
    if (a == "dd.mm.yyyy hh24:mi:ss" || a == "dd.mm.yyyy. hh24:mi:ss") {
        const TThreePieces d = SplitDayMonthYear(DatePart(v));
        return d.Third + "-" + d.Second + "-" + d.First + " " + TimePart(v);
    }
    if (a == "yyyymmdd hh24:mi:ss") {
        const std::string d = DatePart(v);
        return std::string(Sub(d, 1, 4)) + "-" + std::string(Sub(d, 5, 6)) + "-" +
               std::string(Sub(d, 7, 8)) + " " + TimePart(v);
    }
    if (a == "yyyy_mm_dd_hh24:mi:ss")
        return ReplaceInTurn(v, '_', {"-", "-", " "});
    if (a == "yyyy_mm_dd hh24:mi:ss")
        return ReplaceInTurn(v, '_', {"-", "-"});
    if (a == "yyyy_mm_dd hh24_mi_ss")
        return ReplaceInTurn(v, '_', {"-", "-", ":", ":"});
    if (a == "yyyy-mm-dd-hh24.mi.ss.ffffff")
        return n > 18 ? sub(1, 10) + " " + sub(12, n) : v;
    if (a == "yyyy-mm-dd hh24.mi.ss.ff")
        return n >= 22 ? sub(1, 19) : v;
    if (a == "yyyy.mm.dd hh24:mi:ss.fff")
        return n >= 22 ? ReplaceAll(sub(1, 19), ".", "-") : v;
    if (a == "yyyymmddhh24miss")
        return sub(1, 4) + "-" + sub(5, 6) + "-" + sub(7, 8) + " " + sub(9, 10) + ":" +
               sub(11, 12) + ":" + sub(13, 14);
    if (a == "dd.mm.yyyy.") {
        const TThreePieces d = SplitDayMonthYear(v);
        return d.Third + "-" + d.Second + "-" + d.First;
    }
    if (a == "yyyy:mm:dd")
        return ReplaceAll(v, ":", "-");
    if (a == "yyyy:mm:dd hh24:mi:ss" || a == "yyyy:mm:dd hh24:mi:ssTZR")
        return ReplaceAll(DatePart(v), ":", "-") + " " + TimePart(v);
    if (a == "dd/mon/yyyy:hh24:mi:ss TZR")
        return std::string(Before(v, ":")) + " " + std::string(After(v, ":"));
    if (a == "yyyy-mm-dd hh24:mi:ss UTC")
        return std::string(Before(v, " UTC"));
    if (a == "dy mon dd hh24:mi:ss TZR yyyy") {
        if (n < 14)
            return v;
        const std::string year = v.substr(n - 4);
        std::string rest = v.substr(0, n - 5);
        const std::string zone = rest.substr(rest.size() - 5);
        rest = rest.substr(0, rest.size() - 6);
        const std::string time = rest.size() >= 8 ? rest.substr(rest.size() - 8) : rest;
        return ReplaceFirst(rest, time, " ") + year + " " + time + " " + zone;
    }
    return v;
}

// The day name goes before the "T" separator is replaced: a day name that begins with "T"
// (Tue, Thu) would otherwise lose its first letter and be cut at the wrong place.
std::string TAccessDateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    std::string v = TranslateMonthNames(value, a);
    v = TranslateAmPm(v, a);
    v = UnwrapIsoDate(v, a);
    v = RemoveTimeZone(v, a);
    v = RemoveTrailingZ(v);
    v = RemoveFraction(v, a);
    v = RemoveDayName(v, a);
    return ReplaceTSeparator(v);
}

} // namespace tabulex
