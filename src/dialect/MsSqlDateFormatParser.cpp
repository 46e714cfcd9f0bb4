#include "dialect/MsSqlDateFormatParser.h"

#include "format/TextRoutines.h"
#include "platform/Strings.h"

#include <algorithm>

namespace tabulex {

using namespace formattext;

namespace {

// Day, month and year between points; the point that may close the year ("15.01.2020.")
// is no part of it.
TThreePieces SplitDayMonthYear(std::string_view date) {
    TThreePieces d = SplitThree(date, '.');
    d.Third.erase(std::min(d.Third.find('.'), d.Third.size()));
    return d;
}

std::string YearMonthDay(const TThreePieces& dmy) {
    return dmy.Third + "-" + dmy.Second + "-" + dmy.First;
}

// The words of a value and whatever follows the first count of them.
std::string RestAfterWords(std::string_view v, size_t count) {
    size_t i = 0;
    for (size_t w = 0; w < count; ++w) {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t'))
            ++i;
        while (i < v.size() && v[i] != ' ' && v[i] != '\t')
            ++i;
    }
    return TrimWhiteSpace(v.substr(i));
}

std::string Word(const std::vector<std::string>& words, size_t i) {
    return i < words.size() ? words[i] : std::string();
}

} // namespace

std::string TMsSqlDateFormatParser::TranslateDateFormat(std::string_view format) const {
    return ReplaceAll(ReplaceAll(format, "hh24", "hh"), "f", "n");
}

std::vector<std::string> TMsSqlDateFormatParser::RewriteFormats() const {
    return {"dd/mm/yyyy",
            "dd.mm.yyyy",
            "dd-mm-yyyy",
            "dd.mm.yyyy.",
            "yy.mm.dd",
            "yy/mm/dd",
            "dd/mm/yy",
            "dd.mm.yy",
            "dd-mm-yy",
            "mm/dd/yy",
            "mm-dd-yy",
            "mm.dd.yyyy hh24.mi.ss",
            "dd.mm.yyyy hh24:mi:ss",
            "dd.mm.yyyy. hh24:mi:ss",
            "dd/mm/yyyy hh24.mi",
            "dd/mm/yyyy hh:mi:ss AM",
            "dd-mm-yy hh24:mi",
            "yyyy_mm_dd_hh24:mi:ss",
            "yyyy_mm_dd hh24:mi:ss",
            "yyyy mm dd hh24:mi:ss",
            "yyyy_mm_dd hh24_mi_ss",
            "yyyymmddhh24miss",
            "yyyymm",
            "yyyy-mm",
            "yyyy:mm:dd",
            "yyyy:mm:dd hh24:mi:ss",
            "yyyy:mm:dd hh24:mi:ssTZR",
            "yyyy-mm-dd-hh24.mi.ss.ffffff",
            "yyyy/mm/dd AM hh:mi:ss",
            "mm/dd/yy hh:mi AM",
            "mm/dd/yy hh:mi:ss AM",
            "mm/dd/yy hh24:mi:ss",
            "dd mon yy",
            "dd-mon-yy",
            "dd mon yyyy",
            "dd mon yyyy hh24:mi:ss:fff",
            "dy, dd mon yyyy",
            "dy, dd mon yyyy hh24:mi:ss TZR",
            "dy mon dd yyyy hh24:mi:ss GMTTZR",
            "dy mon dd hh24:mi:ss TZR yyyy",
            "dd/mon/yyyy:hh24:mi:ss TZR",
            "yyyy-mm-dd hh24:mi:ss UTC"};
}

// The day-month-year rules read the pieces between the separators rather than fixed
// positions, so a one-digit day or month ("5/1/2020") comes out as right as "05/01/2020".
std::string TMsSqlDateFormatParser::RewriteValue(const std::string& v, const std::string& a) {
    const size_t n = v.size();
    auto sub = [&](size_t from, size_t to) { return std::string(Sub(v, from, to)); };
    if (a == "dd/mm/yyyy" || a == "dd/mm/yyyy hh:mi:ss AM")
        return YearMonthDay(SplitThree(DatePart(v), '/')) +
               (a == "dd/mm/yyyy" ? "" : " " + TimePart(v));
    if (a == "dd.mm.yyyy" || a == "dd.mm.yyyy.")
        return YearMonthDay(SplitDayMonthYear(v));
    if (a == "dd-mm-yyyy")
        return YearMonthDay(SplitThree(v, '-'));
    if (a == "yy.mm.dd" || a == "yy/mm/dd") {
        const TThreePieces p = SplitThree(v, a == "yy.mm.dd" ? '.' : '/');
        return p.Second + "-" + p.Third + "-20" + p.First;
    }
    if (a == "dd/mm/yy" || a == "dd.mm.yy" || a == "dd-mm-yy") {
        const TThreePieces p = SplitThree(v, a[2]);
        return p.Second + "-" + p.First + "-20" + p.Third;
    }
    if (a == "mm/dd/yy" || a == "mm-dd-yy") {
        const TThreePieces p = SplitThree(v, a[2]);
        return p.First + "-" + p.Second + "-20" + p.Third;
    }
    if (a == "mm.dd.yyyy hh24.mi.ss")
        return ReplaceAll(DatePart(v), ".", "/") + " " + ReplaceAll(TimePart(v), ".", ":");
    if (a == "dd.mm.yyyy hh24:mi:ss" || a == "dd.mm.yyyy. hh24:mi:ss")
        return YearMonthDay(SplitDayMonthYear(DatePart(v))) + " " + TimePart(v);
    if (a == "dd/mm/yyyy hh24.mi")
        return YearMonthDay(SplitThree(DatePart(v), '/')) + " " +
               ReplaceFirst(TimePart(v), ".", ":");
    if (a == "dd-mm-yy hh24:mi") {
        const TThreePieces p = SplitThree(DatePart(v), '-');
        return "20" + p.Third + "-" + p.Second + "-" + p.First + " " + TimePart(v);
    }
    if (a == "yyyy_mm_dd_hh24:mi:ss")
        return ReplaceInTurn(v, '_', {"-", "-", " "});
    if (a == "yyyy_mm_dd hh24:mi:ss")
        return ReplaceInTurn(v, '_', {"-", "-"});
    if (a == "yyyy mm dd hh24:mi:ss")
        return ReplaceInTurn(v, ' ', {"-", "-"});
    if (a == "yyyy_mm_dd hh24_mi_ss")
        return ReplaceInTurn(v, '_', {"-", "-", ":", ":"});
    if (a == "yyyymmddhh24miss")
        return sub(1, 4) + "-" + sub(5, 6) + "-" + sub(7, 8) + " " + sub(9, 10) + ":" +
               sub(11, 12) + ":" + sub(13, 14);
    if (a == "yyyymm")
        return sub(1, 4) + "-" + sub(5, 6) + "-01";
    if (a == "yyyy-mm")
        return v + "-01";
    if (a == "yyyy:mm:dd")
        return ReplaceAll(v, ":", "-");
    if (a == "yyyy:mm:dd hh24:mi:ss" || a == "yyyy:mm:dd hh24:mi:ssTZR")
        return ReplaceAll(DatePart(v), ":", "-") + " " + TimePart(v);
    if (a == "yyyy-mm-dd-hh24.mi.ss.ffffff")
        return n > 20 ? sub(1, 10) + " " + ReplaceAll(sub(12, 19), ".", ":") + sub(20, n) : v;
    if (a == "yyyy/mm/dd AM hh:mi:ss") {
        if (n < 21)
            return v;
        const std::string w(Before(After(v, " "), " "));
        return ReplaceAll(v, w, " ") + " " + w;
    }
    if (a == "mm/dd/yy hh:mi AM" || a == "mm/dd/yy hh:mi:ss AM" || a == "mm/dd/yy hh24:mi:ss") {
        const std::string m(Before(v, "/"));
        const std::string afterM(After(v, "/"));
        const std::string d(Before(afterM, "/"));
        const std::string afterD(After(afterM, "/"));
        return "20" + std::string(Before(afterD, " ")) + "-" + m + "-" + d + " " +
               std::string(After(afterD, " "));
    }
    if (a == "dd mon yy" || a == "dd mon yyyy") {
        const std::vector<std::string> w = Words(v);
        return (a == "dd mon yy" ? "20" : "") + Word(w, 2) + "-" + Word(w, 1) + "-" + Word(w, 0);
    }
    if (a == "dd-mon-yy") {
        const TThreePieces p = SplitThree(v, '-');
        return "20" + p.Third + "-" + p.Second + "-" + p.First;
    }
    if (a == "dd mon yyyy hh24:mi:ss:fff") {
        const std::vector<std::string> w = Words(v);
        return Word(w, 2) + "-" + Word(w, 1) + "-" + Word(w, 0) + " " + RestAfterWords(v, 3);
    }
    if (a == "dy, dd mon yyyy" || a == "dy, dd mon yyyy hh24:mi:ss TZR") {
        const std::string day(Before(v, ","));
        const std::string rest = TrimWhiteSpace(After(v, ","));
        const std::vector<std::string> w = Words(rest);
        std::string result = day + ", " + Word(w, 2) + "-" + Word(w, 1) + "-" + Word(w, 0);
        if (a != "dy, dd mon yyyy")
            result += " " + RestAfterWords(rest, 3);
        return result;
    }
    if (a == "dy mon dd yyyy hh24:mi:ss GMTTZR") {
        const std::vector<std::string> w = Words(v);
        return Word(w, 0) + " " + Word(w, 3) + "-" + Word(w, 1) + "-" + Word(w, 2) + " " +
               ReplaceFirst(RestAfterWords(v, 4), "GMT", "");
    }
    if (a == "dy mon dd hh24:mi:ss TZR yyyy") {
        if (n < 20)
            return v;
        const std::vector<std::string> w = Words(v);
        const std::string year = v.substr(n - 4);
        const std::string zone = v.substr(n - 10, 5);
        const std::string time = v.substr(n - 19, 8);
        return Word(w, 0) + " " + year + "-" + Word(w, 1) + "-" + Word(w, 2) + " " + time + " " +
               zone;
    }
    if (a == "dd/mon/yyyy:hh24:mi:ss TZR")
        return ReplaceFirst(v, ":", " ");
    if (a == "yyyy-mm-dd hh24:mi:ss UTC")
        return ReplaceFirst(v, "UTC", "");
    return v;
}

std::string TMsSqlDateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    std::string v = TranslateMonthNames(value, a);
    v = MonthNamesToNumbers(v, a);
    v = TranslateAmPm(v, a);
    v = UnwrapIsoDate(v, a);
    v = RemoveTimeZone(v, a);
    return RemoveDayName(v, a);
}

} // namespace tabulex
