/*
 * Tests the day arithmetic. Day 0 is 1899-12-30 and 1970-01-01 is day 25569, in the proleptic
 * Gregorian calendar from year 1 to 9999. It also checks month lengths, weekdays (0 is Sunday, 6
 * is Saturday) and how SerialOfDays joins a day with a time fraction.
 */
#include "platform/Calendar.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

TEST(Calendar, CountsDaysInTheProlepticGregorianCalendar) {
    EXPECT_EQ(DaysFromCivil(1899, 12, 30), 0);
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 25569);
    // There is no Julian switch: 4 to 15 October 1582 is counted as 11 ordinary days.
    EXPECT_EQ(DaysFromCivil(1582, 10, 15) - DaysFromCivil(1582, 10, 4), 11);
    int y = 0, m = 0, d = 0;
    CivilFromDays(DaysFromCivil(1200, 2, 29), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 12000229); // 1200 is a leap year
    CivilFromDays(DaysFromCivil(1, 1, 1), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
    CivilFromDays(DaysFromCivil(9999, 12, 31), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
}

TEST(Calendar, KnowsMonthLengthsAndWeekdays) {
    // 1900 is divisible by 100 but not by 400, so it is not a leap year. 2000 is divisible by 400,
    // so it is.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    EXPECT_EQ(WeekdayOfDays(0), 6);                         // 1899-12-30, a Saturday
    // Negative day numbers still give weekdays in the range 0 to 6, not a negative remainder.
    EXPECT_EQ(WeekdayOfDays(-1), 5);                        // a Friday
    EXPECT_EQ(WeekdayOfDays(DaysFromCivil(2024, 1, 7)), 0); // a Sunday
}

TEST(Calendar, AddsTheTimeAwayFromDayZero) {
    EXPECT_DOUBLE_EQ(SerialOfDays(2, 0.25), 2.25);
    EXPECT_DOUBLE_EQ(SerialOfDays(0, 0.5), 0.5);
    // The fraction is added away from day zero: day −2 with 0.25 gives −2.25, not −1.75.
    EXPECT_DOUBLE_EQ(SerialOfDays(-2, 0.25), -2.25);
}

} // namespace
} // namespace tabulex
