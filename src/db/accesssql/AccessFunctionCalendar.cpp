#include "db/accesssql/AccessFunctionCalendar.h"

#include "db/accesssql/AccessFunctionValue.h"
#include "db/accesssql/AccessSqlFunctionMap.h"
#include "platform/Calendar.h"
#include "platform/RegionalSettings.h"

#include <cmath>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace tabulex {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Far beyond any valid result; keeps the arithmetic below from overflowing.
constexpr std::int64_t kMaxShift = 4000000000000LL;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::int64_t Linear(const TAccessDateTime& d) {
    return d.Days * kSecondsPerDay + d.Seconds;
}

TAccessDateTime FromLinear(std::int64_t seconds, const TAccessDateTime& like) {
    TAccessDateTime out = like;
    out.Days = FloorDiv(seconds, kSecondsPerDay);
    out.Seconds = static_cast<std::int32_t>(seconds - out.Days * kSecondsPerDay);
    return out;
}

bool AddMonths(const TAccessDateTime& date, std::int64_t months, TAccessDateTime& out) {
    int y, m, d;
    date.Parts(y, m, d);
    const std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
    const std::int64_t year = FloorDiv(total, 12);
    if (year < 100 || year > 9999)
        return false;
    const int month = static_cast<int>(total - year * 12) + 1;
    const int day = std::min(d, DaysInMonth(static_cast<int>(year), month));
    out = date;
    out.Days = DaysFromCivil(static_cast<int>(year), month, day);
    return true;
}

int Quarter(int month) {
    return (month - 1) / 3 + 1;
}

// The first day of the week that holds date, counted from firstDayOfWeek.
std::int64_t WeekStart(std::int64_t days, int firstDayOfWeek) {
    TAccessDateTime d;
    d.Days = days;
    return days - (AccessWeekday(d, firstDayOfWeek) - 1);
}

int WeekOfYear(const TAccessDateTime& date, int firstDayOfWeek, int firstWeekOfYear) {
    int y, m, d;
    date.Parts(y, m, d);
    for (int year = y; year >= y - 1; --year) {
        const std::int64_t jan1 = DaysFromCivil(year, 1, 1);
        std::int64_t start = WeekStart(jan1, firstDayOfWeek);
        const std::int64_t daysInNewYear = start + 7 - jan1;
        if ((firstWeekOfYear == 2 && daysInNewYear < 4) || (firstWeekOfYear == 3 && start != jan1))
            start += 7;
        if (date.Days >= start || year < y)
            return static_cast<int>((date.Days - start) / 7 + 1);
    }
    return 1;
}

// ---- argument readers; false when the result is already set -------------------------------

bool IntArg(sqlite3_context* ctx, sqlite3_value* v, const char* fn, std::int64_t& out) {
    TAccessNumber n;
    if (!NumberArgument(ctx, v, fn, n))
        return false;
    const double r = n.IsInteger ? static_cast<double>(n.Integer) : std::nearbyint(n.Real);
    if (std::fabs(r) > static_cast<double>(kMaxShift)) {
        ResultError(ctx, std::string(fn) + ": overflow");
        return false;
    }
    out = n.IsInteger ? n.Integer : static_cast<std::int64_t>(r);
    return true;
}

bool IntervalArg(sqlite3_context* ctx, sqlite3_value* v, const char* fn, TDateInterval& out) {
    TAccessText text;
    if (!text.Read(v)) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (!ParseDateInterval(text.View(), out)) {
        ResultError(ctx, std::string(fn) + ": unknown interval '" + std::string(text.View()) + "'");
        return false;
    }
    return true;
}

// firstdayofweek / firstweekofyear: 0 means the system setting, which is the default here.
bool OptionArg(sqlite3_context* ctx, int argc, sqlite3_value** argv, int index, const char* fn,
               int high, int& out) {
    out = 1;
    if (index >= argc || sqlite3_value_type(argv[index]) == SQLITE_NULL)
        return true;
    std::int64_t n;
    if (!IntArg(ctx, argv[index], fn, n))
        return false;
    if (n < 0 || n > high) {
        ResultError(ctx, std::string(fn) + ": invalid option " + std::to_string(n));
        return false;
    }
    out = n == 0 ? 1 : static_cast<int>(n);
    return true;
}

// ---- functions -----------------------------------------------------------------------------

template <int Part>
void DatePartOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    static const char* const names[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    TAccessDateTime d;
    if (!DateArgument(ctx, argv[0], names[Part], d))
        return;
    int y, m, day;
    d.Parts(y, m, day);
    const int values[] = {y, m, day, d.Hour(), d.Minute(), d.Second()};
    sqlite3_result_int(ctx, values[Part]);
}

void Weekday(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TAccessDateTime d;
    int first;
    if (!OptionArg(ctx, argc, argv, 1, "Weekday", 7, first) ||
        !DateArgument(ctx, argv[0], "Weekday", d))
        return;
    sqlite3_result_int(ctx, AccessWeekday(d, first));
}

void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TDateInterval interval;
    std::int64_t number;
    TAccessDateTime d, result;
    if (!IntervalArg(ctx, argv[0], "DateAdd", interval) ||
        !IntArg(ctx, argv[1], "DateAdd", number) || !DateArgument(ctx, argv[2], "DateAdd", d))
        return;
    if (!AccessDateAdd(interval, number, d, result))
        return ResultError(ctx, "DateAdd: the result lies outside the years 100 to 9999");
    ResultDate(ctx, result);
}

void DateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TDateInterval interval;
    TAccessDateTime a, b;
    int first, week;
    if (!IntervalArg(ctx, argv[0], "DateDiff", interval) ||
        !OptionArg(ctx, argc, argv, 3, "DateDiff", 7, first) ||
        !OptionArg(ctx, argc, argv, 4, "DateDiff", 3, week) ||
        !DateArgument(ctx, argv[1], "DateDiff", a) || !DateArgument(ctx, argv[2], "DateDiff", b))
        return;
    sqlite3_result_int64(ctx, AccessDateDiff(interval, a, b, first));
}

void DatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TDateInterval interval;
    TAccessDateTime d;
    int first, week;
    if (!IntervalArg(ctx, argv[0], "DatePart", interval) ||
        !OptionArg(ctx, argc, argv, 2, "DatePart", 7, first) ||
        !OptionArg(ctx, argc, argv, 3, "DatePart", 3, week) ||
        !DateArgument(ctx, argv[1], "DatePart", d))
        return;
    sqlite3_result_int(ctx, AccessDatePart(interval, d, first, week));
}

void DateSerial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t y, m, d;
    if (!IntArg(ctx, argv[0], "DateSerial", y) || !IntArg(ctx, argv[1], "DateSerial", m) ||
        !IntArg(ctx, argv[2], "DateSerial", d))
        return;
    if (y >= 0 && y <= 99)
        y += y < 30 ? 2000 : 1900;
    // Months and days beyond their range roll over into the next year or month, as in Access.
    const std::int64_t total = y * 12 + (m - 1);
    const std::int64_t year = FloorDiv(total, 12);
    if (year < 99 || year > 10000)
        return ResultError(ctx, "DateSerial: the date lies outside the years 100 to 9999");
    const int month = static_cast<int>(total - year * 12) + 1;
    TAccessDateTime result;
    result.Days = DaysFromCivil(static_cast<int>(year), month, 1) + (d - 1);
    ResultDate(ctx, result);
}

void TimeSerial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t h, m, s;
    if (!IntArg(ctx, argv[0], "TimeSerial", h) || !IntArg(ctx, argv[1], "TimeSerial", m) ||
        !IntArg(ctx, argv[2], "TimeSerial", s))
        return;
    ResultDate(ctx, FromLinear(h * 3600 + m * 60 + s, TAccessDateTime{}));
}

void DateValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessDateTime d;
    if (!DateArgument(ctx, argv[0], "DateValue", d))
        return;
    d.Seconds = 0;
    d.Ticks = 0;
    d.HasFraction = false;
    ResultDate(ctx, d);
}

void TimeValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessDateTime d;
    if (!DateArgument(ctx, argv[0], "TimeValue", d))
        return;
    d.Days = 0;
    ResultDate(ctx, d);
}

void Now(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultDate(ctx, LocalNow());
}

void Today(sqlite3_context* ctx, int, sqlite3_value**) {
    TAccessDateTime d = LocalNow();
    d.Seconds = 0;
    ResultDate(ctx, d);
}

void TimeNow(sqlite3_context* ctx, int, sqlite3_value**) {
    TAccessDateTime d = LocalNow();
    d.Days = 0;
    ResultDate(ctx, d);
}

void MonthName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t m, abbreviate = 0;
    if (!IntArg(ctx, argv[0], "MonthName", m) ||
        (argc > 1 && !IntArg(ctx, argv[1], "MonthName", abbreviate)))
        return;
    if (m < 1 || m > 12)
        return ResultError(ctx, "MonthName: invalid month " + std::to_string(m));
    const TFormatSettings& fs = FormatSettings();
    ResultText(ctx, abbreviate ? fs.ShortMonthNames[m - 1] : fs.LongMonthNames[m - 1]);
}

void WeekdayName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t n, abbreviate = 0;
    int first;
    if (!IntArg(ctx, argv[0], "WeekdayName", n) ||
        (argc > 1 && !IntArg(ctx, argv[1], "WeekdayName", abbreviate)) ||
        !OptionArg(ctx, argc, argv, 2, "WeekdayName", 7, first))
        return;
    if (n < 1 || n > 7)
        return ResultError(ctx, "WeekdayName: invalid weekday " + std::to_string(n));
    const int index = static_cast<int>((n - 1 + first - 1) % 7);
    const TFormatSettings& fs = FormatSettings();
    ResultText(ctx, abbreviate ? fs.ShortDayNames[index] : fs.LongDayNames[index]);
}

} // namespace

bool ParseDateInterval(std::string_view text, TDateInterval& out) {
    static const std::pair<const char*, TDateInterval> names[] = {
        {"yyyy", TDateInterval::Year}, {"q", TDateInterval::Quarter},
        {"m", TDateInterval::Month},   {"y", TDateInterval::DayOfYear},
        {"d", TDateInterval::Day},     {"w", TDateInterval::Weekday},
        {"ww", TDateInterval::Week},   {"h", TDateInterval::Hour},
        {"n", TDateInterval::Minute},  {"s", TDateInterval::Second}};
    for (const auto& [name, interval] : names) {
        const std::string_view n = name;
        if (n.size() != text.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < n.size(); ++i)
            same = same && (text[i] | 0x20) == n[i];
        if (same) {
            out = interval;
            return true;
        }
    }
    return false;
}

bool AccessDateAdd(TDateInterval interval, std::int64_t number, const TAccessDateTime& date,
                   TAccessDateTime& out) {
    if (number > kMaxShift / kSecondsPerDay / 7 && interval != TDateInterval::Second &&
        interval != TDateInterval::Minute && interval != TDateInterval::Hour)
        return false;
    if (number < -kMaxShift / kSecondsPerDay / 7 && interval != TDateInterval::Second &&
        interval != TDateInterval::Minute && interval != TDateInterval::Hour)
        return false;
    switch (interval) {
    case TDateInterval::Year:
        return AddMonths(date, number * 12, out);
    case TDateInterval::Quarter:
        return AddMonths(date, number * 3, out);
    case TDateInterval::Month:
        return AddMonths(date, number, out);
    case TDateInterval::DayOfYear:
    case TDateInterval::Day:
    case TDateInterval::Weekday:
        out = date;
        out.Days += number;
        return out.InRange();
    case TDateInterval::Week:
        out = date;
        out.Days += number * 7;
        return out.InRange();
    case TDateInterval::Hour:
        out = FromLinear(Linear(date) + number * 3600, date);
        return out.InRange();
    case TDateInterval::Minute:
        out = FromLinear(Linear(date) + number * 60, date);
        return out.InRange();
    case TDateInterval::Second:
        out = FromLinear(Linear(date) + number, date);
        return out.InRange();
    }
    return false;
}

std::int64_t AccessDateDiff(TDateInterval interval, const TAccessDateTime& from,
                            const TAccessDateTime& to, int firstDayOfWeek) {
    int y1, m1, d1, y2, m2, d2;
    from.Parts(y1, m1, d1);
    to.Parts(y2, m2, d2);
    switch (interval) {
    case TDateInterval::Year:
        return y2 - y1;
    case TDateInterval::Quarter:
        return (y2 * 4 + Quarter(m2)) - (y1 * 4 + Quarter(m1));
    case TDateInterval::Month:
        return (y2 * 12 + m2) - (y1 * 12 + m1);
    case TDateInterval::DayOfYear:
    case TDateInterval::Day:
        return to.Days - from.Days;
    case TDateInterval::Weekday:
        return (to.Days - from.Days) / 7;
    case TDateInterval::Week:
        return (WeekStart(to.Days, firstDayOfWeek) - WeekStart(from.Days, firstDayOfWeek)) / 7;
    case TDateInterval::Hour:
        return FloorDiv(Linear(to), 3600) - FloorDiv(Linear(from), 3600);
    case TDateInterval::Minute:
        return FloorDiv(Linear(to), 60) - FloorDiv(Linear(from), 60);
    case TDateInterval::Second:
        return Linear(to) - Linear(from);
    }
    return 0;
}

int AccessDatePart(TDateInterval interval, const TAccessDateTime& date, int firstDayOfWeek,
                   int firstWeekOfYear) {
    int y, m, d;
    date.Parts(y, m, d);
    switch (interval) {
    case TDateInterval::Year:
        return y;
    case TDateInterval::Quarter:
        return Quarter(m);
    case TDateInterval::Month:
        return m;
    case TDateInterval::DayOfYear:
        return static_cast<int>(date.Days - DaysFromCivil(y, 1, 1) + 1);
    case TDateInterval::Day:
        return d;
    case TDateInterval::Weekday:
        return AccessWeekday(date, firstDayOfWeek);
    case TDateInterval::Week:
        return WeekOfYear(date, firstDayOfWeek, firstWeekOfYear);
    case TDateInterval::Hour:
        return date.Hour();
    case TDateInterval::Minute:
        return date.Minute();
    case TDateInterval::Second:
        return date.Second();
    }
    return 0;
}

int AccessWeekday(const TAccessDateTime& date, int firstDayOfWeek) {
    return (date.WeekdaySunday() - firstDayOfWeek + 7) % 7 + 1;
}

std::span<const TAccessSqlFunction> AccessDateFunctions() {
    using F = TAccessSqlFunction;
    static const TAccessSqlFunction rows[] = {
        F{"Year", "access_year", F::Scalar, 1, 1, DatePartOf<0>},
        F{"Month", "access_month", F::Scalar, 1, 1, DatePartOf<1>},
        F{"Day", "access_day", F::Scalar, 1, 1, DatePartOf<2>},
        F{"Hour", "access_hour", F::Scalar, 1, 1, DatePartOf<3>},
        F{"Minute", "access_minute", F::Scalar, 1, 1, DatePartOf<4>},
        F{"Second", "access_second", F::Scalar, 1, 1, DatePartOf<5>},
        F{"Weekday", "access_weekday", F::Scalar, 1, 2, Weekday},
        F{"WeekdayName", "access_weekdayname", F::Scalar, 1, 3, WeekdayName},
        F{"MonthName", "access_monthname", F::Scalar, 1, 2, MonthName},
        F{"DateAdd", "access_dateadd", F::Scalar, 3, 3, DateAdd},
        F{"DateDiff", "access_datediff", F::Scalar, 3, 5, DateDiff},
        F{"DatePart", "access_datepart", F::Scalar, 2, 4, DatePart},
        F{"DateSerial", "access_dateserial", F::Scalar, 3, 3, DateSerial},
        F{"TimeSerial", "access_timeserial", F::Scalar, 3, 3, TimeSerial},
        F{"DateValue", "access_datevalue", F::Scalar, 1, 1, DateValue},
        F{"TimeValue", "access_timevalue", F::Scalar, 1, 1, TimeValue},
        F{"Now", "access_now", F::Scalar, 0, 0, Now, nullptr, true},
        F{"Date", "access_date", F::Scalar, 0, 0, Today, nullptr, true},
        F{"Time", "access_time", F::Scalar, 0, 0, TimeNow, nullptr, true},
    };
    return rows;
}

} // namespace tabulex
