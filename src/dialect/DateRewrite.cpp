/*
 * Runs table-driven date rewriting: each row pairs a catalogue format text with a rewrite
 * function, DateRewriteFormats lists the formats in table order, and RewriteDate applies the row
 * whose format equals the value's format. The daterewrite functions are the shared rewrites, built
 * from splitting at the first space and from 1-based character ranges.
 */
#include "dialect/DateRewrite.h"

#include "platform/Strings.h"

#include <algorithm>

namespace tabulex {

using namespace formattext;

std::vector<std::string> DateRewriteFormats(std::span<const TDateRewriteRow> table) {
    std::vector<std::string> formats;
    for (const TDateRewriteRow& row : table)
        formats.emplace_back(row.Format);
    return formats;
}

std::string RewriteDate(std::span<const TDateRewriteRow> table, const std::string& v,
                        const std::string& a) {
    // The comparison is exact and case-sensitive; the first matching row wins, and a format with
    // no row leaves the value unchanged.
    for (const TDateRewriteRow& row : table)
        if (a == row.Format)
            return row.Rewrite(v, a);
    return v;
}

namespace daterewrite {

std::string DateOf(std::string_view v) {
    return std::string(Before(v, " "));
}

std::string TimeOf(std::string_view v) {
    return std::string(After(v, " "));
}

std::string Piece(std::string_view v, size_t from, size_t to) {
    return std::string(Sub(v, from, to));
}

// Example: 15.01.2020. splits into 15, 01 and 2020.; cutting the third piece at its first point
// leaves 2020, and YearMonthDay then gives 2020-01-15.
TThreePieces SplitDayMonthYear(std::string_view date) {
    TThreePieces d = SplitThree(date, '.');
    d.Third.erase(std::min(d.Third.find('.'), d.Third.size()));
    return d;
}

std::string YearMonthDay(const TThreePieces& dmy) {
    return dmy.Third + "-" + dmy.Second + "-" + dmy.First;
}

std::string DayPointMonthYear(const std::string& v, const std::string&) {
    return YearMonthDay(SplitDayMonthYear(v));
}

std::string DayPointMonthYearTime(const std::string& v, const std::string&) {
    return YearMonthDay(SplitDayMonthYear(DateOf(v))) + " " + TimeOf(v);
}

// Example: 15.01.2020 10.30.00 gives 15/01/2020 10:30:00, points becoming slashes in the date and
// colons in the time.
std::string PointedDateAndTime(const std::string& v, const std::string&) {
    return ReplaceAll(DateOf(v), ".", "/") + " " + ReplaceAll(TimeOf(v), ".", ":");
}

std::string UnderscoredDateAndTime(const std::string& v, const std::string&) {
    return ReplaceInTurn(v, '_', {"-", "-", " "});
}

std::string UnderscoredDate(const std::string& v, const std::string&) {
    return ReplaceInTurn(v, '_', {"-", "-"});
}

std::string UnderscoredDateAndTimeParts(const std::string& v, const std::string&) {
    return ReplaceInTurn(v, '_', {"-", "-", ":", ":"});
}

// Fixed 1-based positions: 20200115103000 gives 2020-01-15 10:30:00.
std::string PackedDateTime(const std::string& v, const std::string&) {
    return Piece(v, 1, 4) + "-" + Piece(v, 5, 6) + "-" + Piece(v, 7, 8) + " " + Piece(v, 9, 10) +
           ":" + Piece(v, 11, 12) + ":" + Piece(v, 13, 14);
}

// The day is always 01: 202001 gives 2020-01-01.
std::string PackedYearMonth(const std::string& v, const std::string&) {
    return Piece(v, 1, 4) + "-" + Piece(v, 5, 6) + "-01";
}

std::string ColonDate(const std::string& v, const std::string&) {
    return ReplaceAll(v, ":", "-");
}

// Only the date part loses its colons, so 2020:01:15 10:30:00 gives 2020-01-15 10:30:00 with the
// time's colons kept.
std::string ColonDateAndTime(const std::string& v, const std::string&) {
    return ReplaceAll(DateOf(v), ":", "-") + " " + TimeOf(v);
}

} // namespace daterewrite

} // namespace tabulex
