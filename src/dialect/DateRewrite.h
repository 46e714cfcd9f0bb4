#pragma once

#include "format/TextRoutines.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Rewrites a date value read in format a into the order a dialect reads.
using TDateRewrite = std::string (*)(const std::string& v, const std::string& a);

//! One row of a dialect's rewrite table: the catalogue format and its rewrite.
struct TDateRewriteRow {
    const char* Format;
    TDateRewrite Rewrite;
};

//! The formats of a rewrite table, in its order.
std::vector<std::string> DateRewriteFormats(std::span<const TDateRewriteRow> table);
//! v rewritten by the row of format a (exactly as written), or v itself if none has it.
std::string RewriteDate(std::span<const TDateRewriteRow> table, const std::string& v,
                        const std::string& a);

//! Rewrites more than one dialect shares.
namespace daterewrite {

//! The date and the time of a value: the text before and after its first space.
std::string DateOf(std::string_view v);
std::string TimeOf(std::string_view v);
//! Characters from..to of v, counted from 1, both included.
std::string Piece(std::string_view v, size_t from, size_t to);
//! Day, month and year between points; the point that may close the year ("15.01.2020.")
//! is no part of it.
formattext::TThreePieces SplitDayMonthYear(std::string_view date);
//! Day, month and year pieces as year-month-day.
std::string YearMonthDay(const formattext::TThreePieces& dmy);

std::string DayPointMonthYear(const std::string& v, const std::string&);
std::string DayPointMonthYearTime(const std::string& v, const std::string&);
std::string PointedDateAndTime(const std::string& v, const std::string&);
std::string UnderscoredDateAndTime(const std::string& v, const std::string&);
std::string UnderscoredDate(const std::string& v, const std::string&);
std::string UnderscoredDateAndTimeParts(const std::string& v, const std::string&);
std::string PackedDateTime(const std::string& v, const std::string&);
std::string PackedYearMonth(const std::string& v, const std::string&);
std::string ColonDate(const std::string& v, const std::string&);
std::string ColonDateAndTime(const std::string& v, const std::string&);

} // namespace daterewrite

} // namespace tabulex
