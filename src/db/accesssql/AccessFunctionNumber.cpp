/*
 * Implements Access arithmetic operators, math functions, type conversions and aggregates as
 * SQLite callbacks, listed in the table that AccessNumberFunctions returns. Each scalar callback
 * reads its arguments through NumberArgument, DateArgument or TAccessText and sets one result or
 * error on the sqlite3_context. When a helper has already reported an error, the callback simply
 * returns. Dates travel as canonical text, so AddSub detects them with IsDateText and then moves
 * them with ShiftDate or measures them with DaysBetween. Aggregates keep their state in
 * sqlite3_aggregate_context memory, which SQLite zero-fills on first allocation, so their fields
 * start at zero and null.
 */
#include "db/accesssql/AccessFunctionNumber.h"

#include "db/accesssql/AccessFunctionText.h"
#include "db/accesssql/AccessFunctionValue.h"
#include "db/accesssql/AccessSqlFunctionMap.h"

#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace tabulex {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds to a whole number the way CLng does; false on overflow of int64.
bool RoundToInteger(const TAccessNumber& n, std::int64_t& out) {
    if (n.IsInteger) {
        out = n.Integer;
        return true;
    }
    // nearbyint follows the default round-half-to-even mode, so 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(n.Real);
    // The bounds keep the cast inside int64, whose limit is about 9.22e18. NaN fails both
    // comparisons and is rejected too.
    if (!(r > -9.2e18 && r < 9.2e18))
        return false;
    out = static_cast<std::int64_t>(r);
    return true;
}

// Only a TEXT value that parses as a canonical date-time counts as a date here; numeric values
// never do.
bool IsDateText(sqlite3_value* v, TAccessDateTime& date) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                static_cast<std::size_t>(sqlite3_value_bytes(v)));
    return ParseCanonicalDateTime(text, date);
}

// A date moved by a number of days along the real time line (not Access's serial quirks).
bool ShiftDate(const TAccessDateTime& date, double days, TAccessDateTime& out) {
    // The sum is taken in whole seconds as a double; Ticks are not added in and pass to the result
    // unchanged through the copy out = date.
    const double total =
        static_cast<double>(date.Days) * kSecondsPerDay + date.Seconds + days * kSecondsPerDay;
    // Rejects NaN, infinities and totals too large to round safely before llround.
    if (!std::isfinite(total) || std::fabs(total) > 1e15)
        return false;
    const std::int64_t seconds = std::llround(total);
    out = date;
    // Floor division keeps Seconds non-negative for times before day zero: seconds = -1 gives Days
    // = -1 and Seconds = 86399.
    out.Days = seconds >= 0 ? seconds / kSecondsPerDay
                            : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    out.Seconds = static_cast<std::int32_t>(seconds - out.Days * kSecondsPerDay);
    // The caller reports a false result here as a date outside the years 100 to 9999.
    return out.InRange();
}

// The result is fractional days, counting Ticks at 1e7 per second; a date one day and 12 hours
// after the other gives 1.5.
double DaysBetween(const TAccessDateTime& a, const TAccessDateTime& b) {
    const double seconds = static_cast<double>(a.Days - b.Days) * kSecondsPerDay +
                           (a.Seconds - b.Seconds) + (a.Ticks - b.Ticks) / 1e7;
    return seconds / kSecondsPerDay;
}

void AddSub(sqlite3_context* ctx, sqlite3_value** argv, bool add) {
    const char* fn = add ? "+" : "-";
    // A Null on either side makes the whole result Null before any type check.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    TAccessDateTime da, db;
    const bool isDateA = IsDateText(argv[0], da);
    const bool isDateB = IsDateText(argv[1], db);
    // date - date gives the difference in days as a double, not a date.
    if (isDateA && isDateB && !add)
        return sqlite3_result_double(ctx, DaysBetween(da, db));
    if (isDateA || isDateB) {
        TAccessNumber n;
        sqlite3_value* other = isDateA ? argv[1] : argv[0];
        // date + date converts the second date to its serial number and shifts the first date by
        // that many days.
        if (isDateA && isDateB) {
            n.IsInteger = false;
            n.Real = db.ToSerial();
        } else if (!NumberArgument(ctx, other, fn, n)) {
            return;
        }
        if (!isDateA) // number - date, or number + date: Access gives a number
            return sqlite3_result_double(ctx, add ? n.AsDouble() + da.ToSerial()
                                                  : n.AsDouble() - db.ToSerial());
        // A date on the left is moved by the number as days, and subtraction negates it, so date -
        // 1.5 goes back one day and 12 hours.
        TAccessDateTime result;
        if (!ShiftDate(da, add ? n.AsDouble() : -n.AsDouble(), result))
            return ResultError(ctx, "date outside the years 100 to 9999");
        return ResultDate(ctx, result);
    }
    if (add && sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
        sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        // Access's + joins two texts (and gives Null for a Null part).
        TAccessText a, b;
        a.Read(argv[0]);
        b.Read(argv[1]);
        std::string joined(a.View());
        joined += b.View();
        return ResultText(ctx, joined);
    }
    TAccessNumber a, b;
    if (!NumberArgument(ctx, argv[0], fn, a) || !NumberArgument(ctx, argv[1], fn, b))
        return;
    // Two integers stay exact unless the operation overflows int64. INT64_MAX + 1 then falls
    // through to the double sum.
    if (a.IsInteger && b.IsInteger) {
        std::int64_t r;
        if (!(add ? __builtin_add_overflow(a.Integer, b.Integer, &r)
                  : __builtin_sub_overflow(a.Integer, b.Integer, &r)))
            return sqlite3_result_int64(ctx, r);
    }
    sqlite3_result_double(ctx, add ? a.AsDouble() + b.AsDouble() : a.AsDouble() - b.AsDouble());
}

void Add(sqlite3_context* ctx, int, sqlite3_value** argv) {
    AddSub(ctx, argv, true);
}

void Sub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    AddSub(ctx, argv, false);
}

// Mod and \ round both operands to whole numbers first, as Access does.
bool IntegerOperands(sqlite3_context* ctx, sqlite3_value** argv, const char* fn, std::int64_t& a,
                     std::int64_t& b) {
    TAccessNumber x, y;
    if (!NumberArgument(ctx, argv[0], fn, x) || !NumberArgument(ctx, argv[1], fn, y))
        return false;
    // Rounding happens before the zero check, so Mod(5, 0.4) rounds the divisor to 0 and reports
    // division by zero.
    if (!RoundToInteger(x, a) || !RoundToInteger(y, b)) {
        ResultError(ctx, std::string(fn) + ": overflow");
        return false;
    }
    if (b == 0) {
        ResultError(ctx, std::string(fn) + ": division by zero");
        return false;
    }
    return true;
}

void Mod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t a, b;
    if (IntegerOperands(ctx, argv, "Mod", a, b))
        sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
}

void IntDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t a, b;
    if (!IntegerOperands(ctx, argv, "\\", a, b))
        return;
    // INT64_MIN / -1 has no int64 result.
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min())
        return ResultError(ctx, "\\: overflow");
    sqlite3_result_int64(ctx, a / b);
}

void Pow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber a, b;
    if (!NumberArgument(ctx, argv[0], "^", a) || !NumberArgument(ctx, argv[1], "^", b))
        return;
    // Any non-finite result is reported as an error, such as NaN from (-8) ^ 0.5 or infinity from
    // 0 ^ -1.
    const double r = std::pow(a.AsDouble(), b.AsDouble());
    if (!std::isfinite(r))
        return ResultError(ctx, "^: invalid operands " + AccessNumberText(a.AsDouble()) + " ^ " +
                                    AccessNumberText(b.AsDouble()));
    sqlite3_result_double(ctx, r);
}

// F signals a domain error by returning NaN, as Sqrt and Log do. Overflow to infinity, as in
// Exp(1000), is also reported as an error naming fn and the argument.
template <double (*F)(double)>
void Unary(sqlite3_context* ctx, sqlite3_value* v, const char* fn) {
    TAccessNumber n;
    if (!NumberArgument(ctx, v, fn, n))
        return;
    const double r = F(n.AsDouble());
    if (!std::isfinite(r))
        return ResultError(ctx, std::string(fn) + ": invalid argument " +
                                    AccessNumberText(n.AsDouble()));
    sqlite3_result_double(ctx, r);
}

void Abs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber n;
    if (!NumberArgument(ctx, argv[0], "Abs", n))
        return;
    // INT64_MIN has no positive int64 counterpart, so it goes through the double path.
    if (n.IsInteger && n.Integer != std::numeric_limits<std::int64_t>::min())
        return sqlite3_result_int64(ctx, n.Integer < 0 ? -n.Integer : n.Integer);
    sqlite3_result_double(ctx, std::fabs(n.AsDouble()));
}

// Integers pass through unchanged. For reals, Int floors and Fix truncates, so Int(-2.5) is -3 and
// Fix(-2.5) is -2.
void IntFix(sqlite3_context* ctx, sqlite3_value* v, bool floorIt) {
    TAccessNumber n;
    if (!NumberArgument(ctx, v, floorIt ? "Int" : "Fix", n))
        return;
    if (n.IsInteger)
        return sqlite3_result_int64(ctx, n.Integer);
    sqlite3_result_double(ctx, floorIt ? std::floor(n.Real) : std::trunc(n.Real));
}

void Int(sqlite3_context* ctx, int, sqlite3_value** argv) {
    IntFix(ctx, argv[0], true);
}

void Fix(sqlite3_context* ctx, int, sqlite3_value** argv) {
    IntFix(ctx, argv[0], false);
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TAccessNumber n, digits;
    digits.Integer = 0;
    if (!NumberArgument(ctx, argv[0], "Round", n) ||
        (argc > 1 && !NumberArgument(ctx, argv[1], "Round", digits)))
        return;
    std::int64_t places;
    // The decimals argument is itself rounded to an integer first and must fall in 0 to 22.
    if (!RoundToInteger(digits, places) || places < 0 || places > 22)
        return ResultError(ctx, "Round: invalid number of decimals");
    // An integer input is returned unchanged whatever the number of places.
    if (n.IsInteger)
        return sqlite3_result_int64(ctx, n.Integer);
    sqlite3_result_double(ctx, BankersRound(n.Real, static_cast<int>(places)));
}

void Sgn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber n;
    if (!NumberArgument(ctx, argv[0], "Sgn", n))
        return;
    const double d = n.AsDouble();
    // The result is -1, 0 or 1 as an int; NaN compares false both ways and yields 0.
    sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}

// A negative input returns NaN so that Unary turns it into an error message.
double Sqrt(double x) {
    return x < 0 ? std::numeric_limits<double>::quiet_NaN() : std::sqrt(x);
}

// Zero is rejected along with negatives, so Log(0) errors instead of giving minus infinity.
double Log(double x) {
    return x <= 0 ? std::numeric_limits<double>::quiet_NaN() : std::log(x);
}

double Exp(double x) {
    return std::exp(x);
}

double Sin(double x) {
    return std::sin(x);
}

double Cos(double x) {
    return std::cos(x);
}

double Tan(double x) {
    return std::tan(x);
}

double Atan(double x) {
    return std::atan(x);
}

void Sqr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Unary<Sqrt>(ctx, argv[0], "Sqr");
}
void LogFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Unary<Log>(ctx, argv[0], "Log");
}
void ExpFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Unary<Exp>(ctx, argv[0], "Exp");
}
void SinFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Unary<Sin>(ctx, argv[0], "Sin");
}
void CosFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Unary<Cos>(ctx, argv[0], "Cos");
}
void TanFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Unary<Tan>(ctx, argv[0], "Tan");
}
void AtnFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Unary<Atan>(ctx, argv[0], "Atn");
}

// ---- conversions ---------------------------------------------------------------------------

void ToWhole(sqlite3_context* ctx, sqlite3_value* v, const char* fn, std::int64_t low,
             std::int64_t high) {
    TAccessNumber n;
    if (!NumberArgument(ctx, v, fn, n))
        return;
    std::int64_t r;
    if (!RoundToInteger(n, r) || r < low || r > high)
        return ResultError(ctx, std::string(fn) + ": overflow, " + AccessNumberText(n.AsDouble()) +
                                    " is out of range");
    sqlite3_result_int64(ctx, r);
}

void CLng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ToWhole(ctx, argv[0], "CLng", INT32_MIN, INT32_MAX);
}

void CInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ToWhole(ctx, argv[0], "CInt", -32768, 32767);
}

void CByte(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ToWhole(ctx, argv[0], "CByte", 0, 255);
}

void CDbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber n;
    if (NumberArgument(ctx, argv[0], "CDbl", n))
        sqlite3_result_double(ctx, n.AsDouble());
}

void CSng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber n;
    if (!NumberArgument(ctx, argv[0], "CSng", n))
        return;
    const double d = n.AsDouble();
    // Magnitudes beyond the largest float overflow, not infinity.
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return ResultError(ctx, "CSng: overflow, " + AccessNumberText(d) + " is out of range");
    // Keep what a Single holds, written with the 7 digits Access shows for it.
    char buf[32];
    // The value is narrowed to float and printed with 7 significant digits, then read back.
    // CSng(0.1) therefore yields 0.1 rather than 0.100000001490116.
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(static_cast<float>(d)));
    sqlite3_result_double(ctx, std::strtod(buf, nullptr));
}

void CCur(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber n;
    if (!NumberArgument(ctx, argv[0], "CCur", n))
        return;
    // The limit is the integer part of the largest currency value, so such integers need no
    // rounding.
    if (n.IsInteger && std::llabs(n.Integer) <= 922337203685477LL)
        return sqlite3_result_int64(ctx, n.Integer);
    // Other values are rounded to 4 decimals and then checked against the full currency limit.
    const double d = BankersRound(n.AsDouble(), 4);
    if (std::fabs(d) > 922337203685477.5807)
        return ResultError(ctx, "CCur: overflow, " + AccessNumberText(d) + " is out of range");
    sqlite3_result_double(ctx, d);
}

void CStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessText text;
    // A false Read is taken as a Null argument and gives a Null result.
    if (!text.Read(argv[0]))
        return sqlite3_result_null(ctx);
    ResultText(ctx, text.View());
}

void CBool(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Text "true", "yes" or "on" gives -1 and "false", "no" or "off" gives 0, compared by
    // CompareAccessText. Any other text falls through to numeric conversion.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        TAccessText text;
        text.Read(argv[0]);
        for (const char* word : {"true", "yes", "on"})
            if (CompareAccessText(text.View(), word) == 0)
                return sqlite3_result_int(ctx, -1);
        for (const char* word : {"false", "no", "off"})
            if (CompareAccessText(text.View(), word) == 0)
                return sqlite3_result_int(ctx, 0);
    }
    TAccessNumber n;
    if (NumberArgument(ctx, argv[0], "CBool", n))
        sqlite3_result_int(ctx, n.AsDouble() != 0 ? -1 : 0);
}

void CDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessDateTime date;
    if (DateArgument(ctx, argv[0], "CDate", date))
        ResultDate(ctx, date);
}

void IsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    // Integers and floats are numeric. Text is numeric only when ParseAccessNumber accepts it, and
    // Null or blob gives 0.
    bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    if (type == SQLITE_TEXT) {
        TAccessNumber n;
        const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                    static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
        numeric = ParseAccessNumber(text, n);
    }
    sqlite3_result_int(ctx, numeric ? -1 : 0);
}

void IsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessDateTime date;
    // Only text values are tested, so a number gives 0 here even if it could be converted to a
    // date.
    const bool isDate = sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
                        ReadAccessDate(argv[0], date) == TAccessRead::Ok;
    sqlite3_result_int(ctx, isDate ? -1 : 0);
}

// TOP n PERCENT: the number of rows, rounded up as Access does.
void TopPercent(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::int64_t count = sqlite3_value_int64(argv[0]);
    const double percent = sqlite3_value_double(argv[1]);
    // The small epsilon keeps a product carrying floating error just above a whole number from
    // being rounded up one extra row. Count 7 at 10 percent gives 0.7 and so 1 row.
    const double rows = std::ceil(static_cast<double>(count) * percent / 100.0 - 1e-9);
    // The row count is clamped to 0 to count, so 150 percent returns every row and a negative
    // percent returns none.
    sqlite3_result_int64(
        ctx,
        std::max<std::int64_t>(0, std::min<std::int64_t>(count, static_cast<std::int64_t>(rows))));
}

// ---- aggregates ----------------------------------------------------------------------------

struct TFirstLast {
    sqlite3_value* Value;
    bool Seen;
};

void FirstStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<TFirstLast*>(sqlite3_aggregate_context(ctx, sizeof(TFirstLast)));
    // Seen blocks every later row, so First keeps the first row's value even when that value is
    // Null.
    if (!state || state->Seen)
        return;
    state->Value = sqlite3_value_dup(argv[0]);
    state->Seen = true;
}

void LastStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<TFirstLast*>(sqlite3_aggregate_context(ctx, sizeof(TFirstLast)));
    if (!state)
        return;
    // The previous duplicate is released before each row's value replaces it, and on the first row
    // Value is still null from zero-filled memory.
    sqlite3_value_free(state->Value);
    state->Value = sqlite3_value_dup(argv[0]);
    state->Seen = true;
}

void FirstLastFinal(sqlite3_context* ctx) {
    // A zero size avoids allocating when no row was stepped, and a null state or Value then gives
    // Null.
    auto* state = static_cast<TFirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->Value)
        return sqlite3_result_null(ctx);
    // The result is set from Value before Value is freed, and then the pointer is cleared.
    sqlite3_result_value(ctx, state->Value);
    sqlite3_value_free(state->Value);
    state->Value = nullptr;
}

// Holds a running count, mean and sum of squared deviations, updated once per value.
struct TVariance {
    std::int64_t Count;
    double Mean;
    double M2;
};

void VarianceStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber n;
    switch (ReadAccessNumber(argv[0], n)) {
    case TAccessRead::Null:
        return;
    case TAccessRead::Invalid:
        // Null values are skipped and not counted, while a non-numeric value reports a type
        // mismatch.
        return ResultTypeMismatch(ctx, "StDev/Var", argv[0]);
    case TAccessRead::Ok:
        break;
    }
    auto* s = static_cast<TVariance*>(sqlite3_aggregate_context(ctx, sizeof(TVariance)));
    if (!s)
        return;
    const double x = n.AsDouble();
    ++s->Count;
    // For values 2 then 4: after 2, Count 1, Mean 2, M2 0. After 4, delta 2, Mean 3 and M2 grows
    // by 2 * (4 - 3) = 2.
    const double delta = x - s->Mean;
    s->Mean += delta / static_cast<double>(s->Count);
    s->M2 += delta * (x - s->Mean);
}

// Sample divides M2 by Count - 1 and needs two values, while the population form divides by Count
// and needs one. Root takes the square root for StDev and StDevP; with M2 = 2 and Count = 2, Var
// gives 2 and VarP gives 1.
template <bool Sample, bool Root>
void VarianceFinal(sqlite3_context* ctx) {
    auto* s = static_cast<TVariance*>(sqlite3_aggregate_context(ctx, 0));
    const std::int64_t needed = Sample ? 2 : 1;
    if (!s || s->Count < needed)
        return sqlite3_result_null(ctx);
    const double variance = s->M2 / static_cast<double>(Sample ? s->Count - 1 : s->Count);
    sqlite3_result_double(ctx, Root ? std::sqrt(variance) : variance);
}

} // namespace

// Rows with an empty first name are operator helpers reached only by their internal name. The two
// numbers are the accepted argument counts, as Round's 1 and 2 match its optional second argument.
// CDec shares the CDbl callback and internal name, and CVDate shares those of CDate.
std::span<const TAccessSqlFunction> AccessNumberFunctions() {
    using F = TAccessSqlFunction;
    static const TAccessSqlFunction rows[] = {
        F{"", "access_add", F::Scalar, 2, 2, Add},
        F{"", "access_sub", F::Scalar, 2, 2, Sub},
        F{"", "access_mod", F::Scalar, 2, 2, Mod},
        F{"", "access_intdiv", F::Scalar, 2, 2, IntDiv},
        F{"", "access_pow", F::Scalar, 2, 2, Pow},
        F{"", "access_top_percent", F::Scalar, 2, 2, TopPercent},
        F{"Abs", "access_abs", F::Scalar, 1, 1, Abs},
        F{"Int", "access_int", F::Scalar, 1, 1, Int},
        F{"Fix", "access_fix", F::Scalar, 1, 1, Fix},
        F{"Round", "access_round", F::Scalar, 1, 2, Round},
        F{"Sgn", "access_sgn", F::Scalar, 1, 1, Sgn},
        F{"Sqr", "access_sqr", F::Scalar, 1, 1, Sqr},
        F{"Exp", "access_exp", F::Scalar, 1, 1, ExpFn},
        F{"Log", "access_log", F::Scalar, 1, 1, LogFn},
        F{"Sin", "access_sin", F::Scalar, 1, 1, SinFn},
        F{"Cos", "access_cos", F::Scalar, 1, 1, CosFn},
        F{"Tan", "access_tan", F::Scalar, 1, 1, TanFn},
        F{"Atn", "access_atn", F::Scalar, 1, 1, AtnFn},
        F{"CStr", "access_cstr", F::Scalar, 1, 1, CStr},
        F{"CLng", "access_clng", F::Scalar, 1, 1, CLng},
        F{"CInt", "access_cint", F::Scalar, 1, 1, CInt},
        F{"CByte", "access_cbyte", F::Scalar, 1, 1, CByte},
        F{"CDbl", "access_cdbl", F::Scalar, 1, 1, CDbl},
        F{"CSng", "access_csng", F::Scalar, 1, 1, CSng},
        F{"CCur", "access_ccur", F::Scalar, 1, 1, CCur},
        F{"CDec", "access_cdbl", F::Scalar, 1, 1, CDbl},
        F{"CDate", "access_cdate", F::Scalar, 1, 1, CDate},
        F{"CVDate", "access_cdate", F::Scalar, 1, 1, CDate},
        F{"CBool", "access_cbool", F::Scalar, 1, 1, CBool},
        F{"IsNumeric", "access_isnumeric", F::Scalar, 1, 1, IsNumeric},
        F{"IsDate", "access_isdate", F::Scalar, 1, 1, IsDate},
        F{"First", "access_first", F::Aggregate, 1, 1, FirstStep, FirstLastFinal},
        F{"Last", "access_last", F::Aggregate, 1, 1, LastStep, FirstLastFinal},
        F{"StDev", "access_stdev", F::Aggregate, 1, 1, VarianceStep, VarianceFinal<true, true>},
        F{"StDevP", "access_stdevp", F::Aggregate, 1, 1, VarianceStep, VarianceFinal<false, true>},
        F{"Var", "access_var", F::Aggregate, 1, 1, VarianceStep, VarianceFinal<true, false>},
        F{"VarP", "access_varp", F::Aggregate, 1, 1, VarianceStep, VarianceFinal<false, false>},
    };
    return rows;
}

} // namespace tabulex
