/*
 * Rewrites date and time values from many source formats into forms Access reads, mostly
 * year-month-day with dashes. kRewrites pairs each catalogue format with a function from the value
 * to the rewritten text; the second argument is ignored by the functions here. RewriteFormats
 * lists the table's formats and RewriteValue hands the table to RewriteDate. CleanValue normalises
 * names, AM/PM, zones, fractions, day names and the T separator in a fixed order.
 */
#include "dialect/AccessDateFormatParser.h"

#include "dialect/DateRewrite.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

namespace tabulex {

using namespace formattext;
using namespace daterewrite;

namespace {

std::string PointedDate(const std::string& v, const std::string&) {
    return ReplaceAll(v, ".", "-");
}

std::string PackedDate(const std::string& v, const std::string&) {
    // Only an 8-character value is cut into characters 1-4, 5-6 and 7-8: yyyymmdd becomes
    // yyyy-mm-dd. Other values pass unchanged.
    return v.size() == 8 ? Piece(v, 1, 4) + "-" + Piece(v, 5, 6) + "-" + Piece(v, 7, 8) : v;
}

std::string PackedShortDate(const std::string& v, const std::string&) {
    // yymmdd becomes yy-mm-dd, keeping the two-digit year.
    return v.size() == 6 ? Piece(v, 1, 2) + "-" + Piece(v, 3, 4) + "-" + Piece(v, 5, 6) : v;
}

std::string DayMonthShortYear(const std::string& v, const std::string&) {
    // Characters 7-8, 4-5 and 1-2 give yy-mm-dd whatever separator the value uses, which is why
    // the slashed, pointed and dashed rows share this function.
    return v.size() == 8 ? Piece(v, 7, 8) + "-" + Piece(v, 4, 5) + "-" + Piece(v, 1, 2) : v;
}

std::string ShortYearPointedDate(const std::string& v, const std::string&) {
    return v.size() == 8 ? ReplaceAll(v, ".", "-") : v;
}

std::string ShortYearSlashedDate(const std::string& v, const std::string&) {
    return v.size() == 8 ? ReplaceAll(v, "/", "-") : v;
}

std::string DayMonthNameShortYear(const std::string& v, const std::string&) {
    // For "dd mon yy" of at least 9 characters: the last two characters are the year, the word
    // between the first and second blank is the month, and the first word is the day, giving "yy
    // mon dd".
    const size_t n = v.size();
    if (n < 9)
        return v;
    const std::string afterFirst(After(v, " "));
    return Piece(v, n - 1, n) + " " + TrimWhiteSpace(Before(afterFirst, " ")) + " " +
           TrimWhiteSpace(Before(v, " "));
}

// For "mon dd, yy": the text after the comma is the year, the first word is the month, and the
// text from the first blank to the comma is the day, giving "yy mon dd".
std::string MonthNameDayShortYear(const std::string& v, const std::string&) {
    if (v.size() < 9)
        return v;
    const std::string afterBlank(After(v, " "));
    return TrimWhiteSpace(After(v, ",")) + " " + TrimWhiteSpace(Before(v, " ")) + " " +
           TrimWhiteSpace(Before(afterBlank, ","));
}

std::string IsoDateTime(const std::string& v, const std::string&) {
    // Every T becomes a blank, so the separator in yyyy-mm-ddThh:mi:ss turns into a space.
    return ReplaceAll(v, "T", " ");
}

std::string PackedDateAndTime(const std::string& v, const std::string&) {
    const std::string d = DateOf(v);
    // The packed date part is cut into year, month and day with dashes, and the time part follows
    // after a blank.
    return Piece(d, 1, 4) + "-" + Piece(d, 5, 6) + "-" + Piece(d, 7, 8) + " " + TimeOf(v);
}

std::string DashedTimeStamp(const std::string& v, const std::string&) {
    const size_t n = v.size();
    // Characters 1-10 are the date and character 11, the dash before the hour, becomes a blank:
    // "yyyy-mm-dd-hh.mi.ss.ffffff" becomes "yyyy-mm-dd hh.mi.ss.ffffff".
    return n > 18 ? Piece(v, 1, 10) + " " + Piece(v, 12, n) : v;
}

std::string PointedTimeStamp(const std::string& v, const std::string&) {
    // Keeps the first 19 characters, dropping the fraction: a 22-character "yyyy-mm-dd
    // hh.mi.ss.ff" loses ".ff".
    return v.size() >= 22 ? Piece(v, 1, 19) : v;
}

std::string PointedDateTimeStamp(const std::string& v, const std::string&) {
    // Cuts the fraction the same way, then turns the date's dots into dashes; the time keeps its
    // colons.
    return v.size() >= 22 ? ReplaceAll(Piece(v, 1, 19), ".", "-") : v;
}

std::string FirstColonToSpace(const std::string& v, const std::string&) {
    // Splits at the first colon, the one between the year and the hour, and joins the halves with
    // a blank.
    return std::string(Before(v, ":")) + " " + std::string(After(v, ":"));
}

std::string WithoutUtc(const std::string& v, const std::string&) {
    return std::string(Before(v, " UTC"));
}

std::string DayNameMonthNameDayTimeZoneYear(const std::string& v, const std::string&) {
    // For "dy mon dd hh24:mi:ss TZR yyyy": takes the last 4 characters as the year, the 5 before
    // the blank as the zone, and the 8 before that as the time. It then rebuilds the value as day
    // name, month, day, year, time and zone.
    const size_t n = v.size();
    if (n < 14)
        return v;
    const std::string year = v.substr(n - 4);
    std::string rest = v.substr(0, n - 5);
    const std::string zone = rest.substr(rest.size() - 5);
    rest = rest.substr(0, rest.size() - 6);
    const std::string time = rest.size() >= 8 ? rest.substr(rest.size() - 8) : rest;
    return ReplaceFirst(rest, time, " ") + year + " " + time + " " + zone;
}

// Several formats share one function. Rows naming functions not defined here use those of
// daterewrite.
constexpr TDateRewriteRow kRewrites[] = {
    {"yyyy.mm.dd", PointedDate},
    {"dd.mm.yyyy", PointedDate},
    {"yyyymmdd", PackedDate},
    {"yyyymm", PackedYearMonth},
    {"yymmdd", PackedShortDate},
    {"dd/mm/yy", DayMonthShortYear},
    {"dd.mm.yy", DayMonthShortYear},
    {"dd-mm-yy", DayMonthShortYear},
    {"yy.mm.dd", ShortYearPointedDate},
    {"yy/mm/dd", ShortYearSlashedDate},
    {"dd mon yy", DayMonthNameShortYear},
    {"mon dd, yy", MonthNameDayShortYear},
    {"yyyy-mm-ddThh24:mi:ss.fff", IsoDateTime},
    {"mm.dd.yyyy hh24.mi.ss", PointedDateAndTime},
    {"dd.mm.yyyy hh24:mi:ss", DayPointMonthYearTime},
    {"yyyymmdd hh24:mi:ss", PackedDateAndTime},
    {"yyyy_mm_dd_hh24:mi:ss", UnderscoredDateAndTime},
    {"yyyy_mm_dd hh24:mi:ss", UnderscoredDate},
    {"yyyy_mm_dd hh24_mi_ss", UnderscoredDateAndTimeParts},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", DashedTimeStamp},
    {"yyyy-mm-dd hh24.mi.ss.ff", PointedTimeStamp},
    {"yyyy.mm.dd hh24:mi:ss.fff", PointedDateTimeStamp},
    {"yyyymmddhh24miss", PackedDateTime},
    {"dd.mm.yyyy.", DayPointMonthYear},
    {"dd.mm.yyyy. hh24:mi:ss", DayPointMonthYearTime},
    {"yyyy:mm:dd", ColonDate},
    {"yyyy:mm:dd hh24:mi:ss", ColonDateAndTime},
    {"yyyy:mm:dd hh24:mi:ssTZR", ColonDateAndTime},
    {"dd/mon/yyyy:hh24:mi:ss TZR", FirstColonToSpace},
    {"yyyy-mm-dd hh24:mi:ss UTC", WithoutUtc},
    {"dy mon dd hh24:mi:ss TZR yyyy", DayNameMonthNameDayTimeZoneYear},
};

} // namespace

std::string TAccessDateFormatParser::TranslateDateFormat(std::string_view format) const {
    // "hh24" becomes "hh" and every "f" becomes "n": "yyyy-mm-dd hh24:mi:ss.fff" gives "yyyy-mm-dd
    // hh:mi:ss.nnn".
    return ReplaceAll(ReplaceAll(format, "hh24", "hh"), "f", "n");
}

std::vector<std::string> TAccessDateFormatParser::RewriteFormats() const {
    return DateRewriteFormats(kRewrites);
}

std::string TAccessDateFormatParser::RewriteValue(const std::string& v, const std::string& a) {
    return RewriteDate(kRewrites, v, a);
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
