#pragma once

#include <cstdint>

namespace tabulex {

//! Day numbers here count from 1899-12-30, the day zero of Access and of OLE date serials,
//! negative before it. Dates are proleptic Gregorian.

//! The day number of a date (no range check).
std::int64_t DaysFromCivil(int year, int month, int day);
//! The date of a day number.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

bool IsLeapYear(int year);
//! 28 to 31; month is 1..12.
int DaysInMonth(int year, int month);
//! 0 = Sunday ... 6 = Saturday.
int WeekdayOfDays(std::int64_t days);

//! A date serial from its day number and the time as a fraction of the day. Before day zero
//! the time still counts forward within the day, so it is added away from zero.
double SerialOfDays(std::int64_t days, double fractionOfDay);

} // namespace tabulex
