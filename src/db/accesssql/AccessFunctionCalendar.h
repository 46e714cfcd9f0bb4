#pragma once

#include "db/accesssql/AccessFunctionDate.h"

#include <cstdint>
#include <span>
#include <string_view>

struct sqlite3;

namespace tabulex {

//! The interval names of DateAdd, DateDiff and DatePart.
enum class TDateInterval {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Weekday,
    Week,
    Hour,
    Minute,
    Second
};

//! "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any case); false for others.
bool ParseDateInterval(std::string_view text, TDateInterval& out);

//! DateAdd: months and years keep the day where the target month has it, else its last day.
//! False when the result leaves the years 100..9999.
bool AccessDateAdd(TDateInterval interval, std::int64_t number, const TAccessDateTime& date,
                   TAccessDateTime& out);
//! DateDiff: the number of interval boundaries between the two values (negative when the
//! second is earlier). firstDayOfWeek 1 = Sunday ... 7 = Saturday.
std::int64_t AccessDateDiff(TDateInterval interval, const TAccessDateTime& from,
                            const TAccessDateTime& to, int firstDayOfWeek);
//! DatePart. firstWeekOfYear: 1 = the week of January 1, 2 = the first week with four days,
//! 3 = the first full week.
int AccessDatePart(TDateInterval interval, const TAccessDateTime& date, int firstDayOfWeek,
                   int firstWeekOfYear);
//! The weekday 1..7 counted from firstDayOfWeek.
int AccessWeekday(const TAccessDateTime& date, int firstDayOfWeek);

struct TAccessSqlFunction;

//! Year ... Second, Weekday, DateAdd, DateDiff, DatePart, DateSerial, TimeSerial, DateValue,
//! TimeValue, Now, Date, Time, MonthName and WeekdayName.
std::span<const TAccessSqlFunction> AccessDateFunctions();

} // namespace tabulex
