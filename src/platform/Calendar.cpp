/*
 * Converts between proleptic Gregorian dates and day numbers counted from 1899-12-30. It works in
 * 400-year eras of 146,097 days so that the arithmetic within an era stays unsigned, and it
 * derives weekdays and date serials from day numbers.
 */
#include "platform/Calendar.h"

namespace tabulex {

namespace {

// 1899-12-30 is 719,468 - 25,569 days after 0000-03-01, the start of the algorithms' era 0.
constexpr std::int64_t kEraShift = 719'468 - 25'569;

} // namespace

// Civil-date arithmetic after Howard Hinnant's public-domain algorithms.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Worked example for 1900-03-01: y=1900, era=4, yoe=300, doy=0, doe=109572. Then
    // 4*146097+109572-693899 gives 61, which is one day for Dec 31, 31 for January and 28 for
    // February, plus one.
    const unsigned m = static_cast<unsigned>(month);
    const unsigned d = static_cast<unsigned>(day);
    // Years are taken to start in March, so January and February count in the previous year and
    // the leap day falls at the end of that year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (m <= 2);
    // Floors the division for negative years so that every year of an era gives a yoe from 0 to
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - kEraShift;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    const std::int64_t z = days + kEraShift;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeapYear(int year) {
    // For example, 1900 is not a leap year but 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Day -1 gives (5 % 7 + 7) % 7 = 5, a Friday. The outer modulo brings the negative remainders of
// earlier days back into 0..6.
int WeekdayOfDays(std::int64_t days) {
    // Day zero, 1899-12-30, was a Saturday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

double SerialOfDays(std::int64_t days, double fractionOfDay) {
    // For example, day -1 with a quarter day gives -1.25 rather than -0.75.
    return days >= 0 ? static_cast<double>(days) + fractionOfDay
                     : static_cast<double>(days) - fractionOfDay;
}

} // namespace tabulex
