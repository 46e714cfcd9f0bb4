#pragma once

#include "db/accesssql/AccessFunctionDate.h"

#include <span>
#include <string>
#include <string_view>

struct sqlite3;

namespace tabulex {

//! Format for a date: the named formats ("General Date", "Long Date", "Medium Date",
//! "Short Date", "Long Time", "Medium Time", "Short Time") or a pattern of d, dd, ddd, dddd,
//! ddddd, dddddd, w, ww, m, mm, mmm, mmmm, q, y, yy, yyyy, h, hh, n, nn, s, ss, ttttt, c,
//! AM/PM, am/pm, A/P, a/p, AMPM, ':' and '/' (the regional separators), "text" and \c.
//! An m right after h or hh stands for minutes. Names and separators follow the regional
//! settings.
std::string FormatAccessDate(const TAccessDateTime& date, std::string_view format);

//! Format for a number: the named formats ("General Number", "Currency", "Fixed", "Standard",
//! "Percent", "Scientific", "Yes/No", "True/False", "On/Off") or a pattern of up to four
//! sections (positive;negative;zero;null) built of 0, #, '.', ',', '%', E+/E-/e+/e-, "text"
//! and \c. Rounds half away from zero, as Format does.
std::string FormatAccessNumber(double value, std::string_view format);

//! True when the format is a named date format or a pattern of date parts only.
bool IsAccessDateFormat(std::string_view format);

struct TAccessSqlFunction;

//! Format(value[, format]).
std::span<const TAccessSqlFunction> AccessFormatFunctions();

} // namespace tabulex
