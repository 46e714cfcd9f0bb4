#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulex {

//! Which field comes first in a numeric date such as 1/2/2003.
enum class TDateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

//! An Access Date/Time value held exactly: whole days since 1899-12-30 (Access's day zero),
//! the second of that day and a fraction of the second in 100-nanosecond ticks.
struct TAccessDateTime {
    std::int64_t Days = 0;    //!< days since 1899-12-30, negative before it
    std::int32_t Seconds = 0; //!< 0..86399
    std::int32_t Ticks = 0;   //!< 0..9999999, the fraction of the second
    bool HasFraction = false; //!< written with ".fffffff" (Date/Time Extended)

    //! Builds a value from a calendar date and time; false when a field is out of range
    //! or the year lies outside 100..9999.
    static bool FromParts(int year, int month, int day, int hour, int minute, int second,
                          TAccessDateTime& out);
    void Parts(int& year, int& month, int& day) const;
    int Hour() const { return Seconds / 3600; }
    int Minute() const { return Seconds / 60 % 60; }
    int Second() const { return Seconds % 60; }
    //! 1 = Sunday ... 7 = Saturday.
    int WeekdaySunday() const;

    //! Access's serial number: days since 1899-12-30 plus the time as a fraction of a day.
    //! Before day zero the time is added away from zero, as Access stores it.
    double ToSerial() const;
    //! From a serial number, rounded to the nearest second; false outside years 100..9999.
    static bool FromSerial(double serial, TAccessDateTime& out);
    //! True while the value lies within years 100..9999.
    bool InRange() const;

    //! 'YYYY-MM-DD HH:MM:SS', with '.fffffff' when HasFraction.
    std::string ToText() const;
};

//! The exact form the database layer uses: 'YYYY-MM-DD HH:MM:SS[.f…]' or 'YYYY-MM-DD'
//! (a 'T' between date and time is accepted). Fast; no allocation.
bool ParseCanonicalDateTime(std::string_view text, TAccessDateTime& out);
//! The forms Access accepts in #date# literals and CDate: 1/31/1995, 1995-01-31,
//! 31-Jan-1995, January 31, 1995, with an optional time (10:30, 10:30:15 PM, 10 PM).
//! Numeric dates follow order; as in Access an impossible month/day pair is swapped.
//! A date without a year takes currentYear; a time alone lies on 1899-12-30.
bool ParseAccessDateText(std::string_view text, TDateOrder order, int currentYear,
                         TAccessDateTime& out);
//! The order of the short date pattern of the regional settings ("dd.mm.yyyy" -> day first).
TDateOrder RegionalDateOrder();
//! The local time now, to the second.
TAccessDateTime LocalNow();

} // namespace tabulex
