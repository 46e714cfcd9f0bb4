/*
 * Rewrites SQL Server date values from each detected format into year-month-day order and
 * translates format names into SQL Server's spelling. kRewrites pairs each detected format name
 * with a rewrite function, and several names share one function, which reads the name it is given
 * to tell them apart. RewriteValue hands the table, the value and the detected format to
 * RewriteDate, and RewriteFormats lists the table's names. CleanValue runs a fixed chain of
 * clean-up steps on a value, each also given the detected format.
 */
#include "dialect/MsSqlDateFormatParser.h"

#include "dialect/DateRewrite.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

#include <algorithm>

namespace tabulex {

using namespace formattext;
using namespace daterewrite;

namespace {

// The words of a value and whatever follows the first count of them.
std::string RestAfterWords(std::string_view v, size_t count) {
    // Each pass skips the blanks before a word and then the word itself. For "12 Mar 2020
    // 10:00:00:000" with count 3, i stops after "2020" and the trimmed rest is "10:00:00:000"; a
    // value with fewer words gives an empty rest.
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
    // An index past the end gives an empty piece, so a value with too few words still builds a
    // result instead of failing.
    return i < words.size() ? words[i] : std::string();
}

// The day-month-year rules read the pieces between the separators rather than fixed
// positions, so a one-digit day or month ("5/1/2020") comes out as right as "05/01/2020".
std::string DaySlashMonthYear(const std::string& v, const std::string& a) {
    // Only the plain "dd/mm/yyyy" format has no time; the other format sharing this function keeps
    // its time after a space.
    return YearMonthDay(SplitThree(DateOf(v), '/')) + (a == "dd/mm/yyyy" ? "" : " " + TimeOf(v));
}

std::string DayDashMonthYear(const std::string& v, const std::string&) {
    return YearMonthDay(SplitThree(v, '-'));
}

std::string ShortYearMonthDay(const std::string& v, const std::string& a) {
    // The century is fixed at 20: "20.03.15" under "yy.mm.dd" gives "03-15-2020", month-day-year.
    const TThreePieces p = SplitThree(v, a == "yy.mm.dd" ? '.' : '/');
    return p.Second + "-" + p.Third + "-20" + p.First;
}

std::string DayMonthShortYear(const std::string& v, const std::string& a) {
    // a[2] is the separator in the format name, so "dd.mm.yy" splits on '.': "05.03.21" gives
    // "03-05-2021".
    const TThreePieces p = SplitThree(v, a[2]);
    return p.Second + "-" + p.First + "-20" + p.Third;
}

std::string MonthDayShortYear(const std::string& v, const std::string& a) {
    // "03/05/21" under "mm/dd/yy" gives "03-05-2021"; only the century is added.
    const TThreePieces p = SplitThree(v, a[2]);
    return p.First + "-" + p.Second + "-20" + p.Third;
}

std::string DaySlashMonthYearPointedTime(const std::string& v, const std::string&) {
    // Only the first point in the time becomes a colon: "05/03/2020 14.30" gives the rewritten
    // date, then "14:30".
    return YearMonthDay(SplitThree(DateOf(v), '/')) + " " + ReplaceFirst(TimeOf(v), ".", ":");
}

std::string DayDashMonthShortYearTime(const std::string& v, const std::string&) {
    const TThreePieces p = SplitThree(DateOf(v), '-');
    // "05-03-21 14:30" gives "2021-03-05 14:30".
    return "20" + p.Third + "-" + p.Second + "-" + p.First + " " + TimeOf(v);
}

std::string SpacedDate(const std::string& v, const std::string&) {
    return ReplaceInTurn(v, ' ', {"-", "-"});
}

std::string YearDashMonth(const std::string& v, const std::string&) {
    // A date needs a day, so "2020-03" becomes "2020-03-01".
    return v + "-01";
}

std::string DashedTimeStamp(const std::string& v, const std::string&) {
    const size_t n = v.size();
    // Values of 20 characters or fewer come back unchanged. Longer ones get a space between date
    // and time, and the points inside the time become colons.
    return n > 20 ? Piece(v, 1, 10) + " " + ReplaceAll(Piece(v, 12, 19), ".", ":") + Piece(v, 20, n)
                  : v;
}

std::string MeridiemBeforeTime(const std::string& v, const std::string&) {
    // Values shorter than 21 characters come back unchanged.
    if (v.size() < 21)
        return v;
    // w is the second word, the meridiem marker: "2020/03/05 PM 02:30:00" gives w "PM", and the
    // result is the value with "PM" replaced by a space, followed by " PM".
    const std::string w(Before(After(v, " "), " "));
    return ReplaceAll(v, w, " ") + " " + w;
}

std::string MonthDayShortYearTime(const std::string& v, const std::string&) {
    const std::string m(Before(v, "/"));
    const std::string afterM(After(v, "/"));
    const std::string d(Before(afterM, "/"));
    const std::string afterD(After(afterM, "/"));
    // "03/05/21 02:30 PM" splits into m "03", d "05" and "21 02:30 PM", giving "2021-03-05 02:30
    // PM".
    return "20" + std::string(Before(afterD, " ")) + "-" + m + "-" + d + " " +
           std::string(After(afterD, " "));
}

std::string DayMonthNameYear(const std::string& v, const std::string& a) {
    const std::vector<std::string> w = Words(v);
    // Words are day, month, year in that order: "05 Mar 2020" gives "2020-Mar-05". Only "dd mon
    // yy" gets the "20" century.
    return (a == "dd mon yy" ? "20" : "") + Word(w, 2) + "-" + Word(w, 1) + "-" + Word(w, 0);
}

std::string DayDashMonthNameShortYear(const std::string& v, const std::string&) {
    const TThreePieces p = SplitThree(v, '-');
    // "05-Mar-21" gives "2021-Mar-05".
    return "20" + p.Third + "-" + p.Second + "-" + p.First;
}

std::string DayMonthNameYearTime(const std::string& v, const std::string&) {
    const std::vector<std::string> w = Words(v);
    return Word(w, 2) + "-" + Word(w, 1) + "-" + Word(w, 0) + " " + RestAfterWords(v, 3);
}

std::string DayNameDayMonthNameYear(const std::string& v, const std::string& a) {
    const std::string day(Before(v, ","));
    const std::string rest = TrimWhiteSpace(After(v, ","));
    const std::vector<std::string> w = Words(rest);
    // The day name before the comma is kept in front. The plain "dy, dd mon yyyy" format has no
    // time, so only the other format appends what follows the three date words.
    std::string result = day + ", " + Word(w, 2) + "-" + Word(w, 1) + "-" + Word(w, 0);
    if (a != "dy, dd mon yyyy")
        result += " " + RestAfterWords(rest, 3);
    return result;
}

std::string DayNameMonthNameDayYearGmt(const std::string& v, const std::string&) {
    const std::vector<std::string> w = Words(v);
    // "Thu Mar 05 2020 14:30:00 GMT+0100" gives "Thu 2020-Mar-05 14:30:00 +0100"; only the first
    // "GMT" is dropped.
    return Word(w, 0) + " " + Word(w, 3) + "-" + Word(w, 1) + "-" + Word(w, 2) + " " +
           ReplaceFirst(RestAfterWords(v, 4), "GMT", "");
}

std::string DayNameMonthNameDayTimeZoneYear(const std::string& v, const std::string&) {
    const size_t n = v.size();
    // The tail is read by fixed position. In "Thu Mar 05 14:30:00 +0100 2020" (30 characters), the
    // year starts at 26, the zone at 20 and the time at 11. Values shorter than 20 come back
    // unchanged.
    if (n < 20)
        return v;
    const std::vector<std::string> w = Words(v);
    const std::string year = v.substr(n - 4);
    const std::string zone = v.substr(n - 10, 5);
    const std::string time = v.substr(n - 19, 8);
    return Word(w, 0) + " " + year + "-" + Word(w, 1) + "-" + Word(w, 2) + " " + time + " " + zone;
}

std::string FirstColonToSpace(const std::string& v, const std::string&) {
    // Only the colon between date and time becomes a space: "05/Mar/2020:14:30:00 +0100" gives
    // "05/Mar/2020 14:30:00 +0100".
    return ReplaceFirst(v, ":", " ");
}

std::string WithoutUtc(const std::string& v, const std::string&) {
    return ReplaceFirst(v, "UTC", "");
}

constexpr TDateRewriteRow kRewrites[] = {
    {"dd/mm/yyyy", DaySlashMonthYear},
    {"dd.mm.yyyy", DayPointMonthYear},
    {"dd-mm-yyyy", DayDashMonthYear},
    {"dd.mm.yyyy.", DayPointMonthYear},
    {"yy.mm.dd", ShortYearMonthDay},
    {"yy/mm/dd", ShortYearMonthDay},
    {"dd/mm/yy", DayMonthShortYear},
    {"dd.mm.yy", DayMonthShortYear},
    {"dd-mm-yy", DayMonthShortYear},
    {"mm/dd/yy", MonthDayShortYear},
    {"mm-dd-yy", MonthDayShortYear},
    {"mm.dd.yyyy hh24.mi.ss", PointedDateAndTime},
    {"dd.mm.yyyy hh24:mi:ss", DayPointMonthYearTime},
    {"dd.mm.yyyy. hh24:mi:ss", DayPointMonthYearTime},
    {"dd/mm/yyyy hh24.mi", DaySlashMonthYearPointedTime},
    {"dd/mm/yyyy hh:mi:ss AM", DaySlashMonthYear},
    {"dd-mm-yy hh24:mi", DayDashMonthShortYearTime},
    {"yyyy_mm_dd_hh24:mi:ss", UnderscoredDateAndTime},
    {"yyyy_mm_dd hh24:mi:ss", UnderscoredDate},
    {"yyyy mm dd hh24:mi:ss", SpacedDate},
    {"yyyy_mm_dd hh24_mi_ss", UnderscoredDateAndTimeParts},
    {"yyyymmddhh24miss", PackedDateTime},
    {"yyyymm", PackedYearMonth},
    {"yyyy-mm", YearDashMonth},
    {"yyyy:mm:dd", ColonDate},
    {"yyyy:mm:dd hh24:mi:ss", ColonDateAndTime},
    {"yyyy:mm:dd hh24:mi:ssTZR", ColonDateAndTime},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", DashedTimeStamp},
    {"yyyy/mm/dd AM hh:mi:ss", MeridiemBeforeTime},
    {"mm/dd/yy hh:mi AM", MonthDayShortYearTime},
    {"mm/dd/yy hh:mi:ss AM", MonthDayShortYearTime},
    {"mm/dd/yy hh24:mi:ss", MonthDayShortYearTime},
    {"dd mon yy", DayMonthNameYear},
    {"dd-mon-yy", DayDashMonthNameShortYear},
    {"dd mon yyyy", DayMonthNameYear},
    {"dd mon yyyy hh24:mi:ss:fff", DayMonthNameYearTime},
    {"dy, dd mon yyyy", DayNameDayMonthNameYear},
    {"dy, dd mon yyyy hh24:mi:ss TZR", DayNameDayMonthNameYear},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", DayNameMonthNameDayYearGmt},
    {"dy mon dd hh24:mi:ss TZR yyyy", DayNameMonthNameDayTimeZoneYear},
    {"dd/mon/yyyy:hh24:mi:ss TZR", FirstColonToSpace},
    {"yyyy-mm-dd hh24:mi:ss UTC", WithoutUtc},
};

} // namespace

std::string TMsSqlDateFormatParser::TranslateDateFormat(std::string_view format) const {
    // "hh24:mi:ss.fff" becomes "hh:mi:ss.nnn".
    return ReplaceAll(ReplaceAll(format, "hh24", "hh"), "f", "n");
}

std::vector<std::string> TMsSqlDateFormatParser::RewriteFormats() const {
    return DateRewriteFormats(kRewrites);
}

std::string TMsSqlDateFormatParser::RewriteValue(const std::string& v, const std::string& a) {
    return RewriteDate(kRewrites, v, a);
}

std::string TMsSqlDateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    // The steps run in this order, each working on the previous result.
    std::string v = TranslateMonthNames(value, a);
    v = MonthNamesToNumbers(v, a);
    v = TranslateAmPm(v, a);
    v = UnwrapIsoDate(v, a);
    v = RemoveTimeZone(v, a);
    return RemoveDayName(v, a);
}

} // namespace tabulex
