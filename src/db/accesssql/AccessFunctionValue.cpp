/*
 * Turns SQLite argument values into the numbers, dates and text that the Access function
 * implementations work on, and writes their results back. ReadAccessNumber and ReadAccessDate
 * classify an argument as Ok, Null or Invalid, trying the forms of text in a fixed order.
 * NumberArgument and DateArgument pass that classification through Accept, which already sets the
 * SQL result on Null or Invalid, so the caller only has to return. TAccessText and
 * AccessNumberText give an argument's text with doubles written to 15 significant digits, which is
 * also the text that type-mismatch messages quote. The Result helpers wrap the sqlite3_result
 * calls, and SQLite copies the text they pass.
 */
#include "db/accesssql/AccessFunctionValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace tabulex {

namespace {

// Only ASCII space, tab, CR and LF count as blanks here, so a number wrapped in a form feed or
// vertical tab is rejected.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The year part of LocalNow(), passed to ParseAccessDateText as the current year; the month and
// day are read but not used.
int CurrentYear() {
    int y, m, d;
    LocalNow().Parts(y, m, d);
    return y;
}

} // namespace

// Trims blanks, then accepts only [sign] digits [. digits] [e|E [sign] digits]. For example, " -12
// " gives Integer -12, "1.50" and "3e2" give Real 1.5 and 300, and ".", "1e" and "12a" fail.
bool ParseAccessNumber(std::string_view s, TAccessNumber& out) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
    // The 400-byte cap keeps the trimmed text within buf below, which needs one more byte for the
    // terminator.
    if (s.empty() || s.size() > 400)
        return false;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    std::size_t digits = 0;
    bool integral = true;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        integral = false;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // At least one digit is needed before or after the point: "5." and ".5" pass, while a bare
    // sign or point fails.
    if (digits == 0)
        return false;
    // An exponent needs at least one digit after its optional sign.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integral = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == start)
            return false;
    }
    // Anything left over, such as inner blanks or letters, rejects the whole text.
    if (i != s.size())
        return false;
    char buf[401];
    s.copy(buf, s.size());
    buf[s.size()] = '\0';
    // Eighteen digits (at most 999999999999999999) always fit in int64, so strtoll cannot overflow
    // here; longer integers, and any text with a point or exponent, are read as a double.
    if (integral && digits <= 18) {
        out.IsInteger = true;
        out.Integer = std::strtoll(buf, nullptr, 10);
        return true;
    }
    out.IsInteger = false;
    out.Real = std::strtod(buf, nullptr);
    // Overflowing text such as "1e400" makes strtod return infinity, which is rejected.
    return std::isfinite(out.Real);
}

// Integers stay exact and reals stay as they are. Text is tried as a number first and only then as
// a canonical date, so numeric text never becomes a date serial; blobs are Invalid.
TAccessRead ReadAccessNumber(sqlite3_value* value, TAccessNumber& out) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return TAccessRead::Null;
    case SQLITE_INTEGER:
        out.IsInteger = true;
        out.Integer = sqlite3_value_int64(value);
        return TAccessRead::Ok;
    case SQLITE_FLOAT:
        out.IsInteger = false;
        out.Real = sqlite3_value_double(value);
        return TAccessRead::Ok;
    case SQLITE_TEXT: {
        const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                    static_cast<std::size_t>(sqlite3_value_bytes(value)));
        if (ParseAccessNumber(text, out))
            return TAccessRead::Ok;
        TAccessDateTime date;
        if (ParseCanonicalDateTime(text, date)) {
            out.IsInteger = false;
            out.Real = date.ToSerial();
            return TAccessRead::Ok;
        }
        return TAccessRead::Invalid;
    }
    default:
        return TAccessRead::Invalid;
    }
}

// Numbers are taken as serials. Text is tried as a canonical date, then as a number taken as a
// serial, and last in the regional order with the current year, so text such as "45000" is a
// serial and never reaches the regional parser.
TAccessRead ReadAccessDate(sqlite3_value* value, TAccessDateTime& out) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return TAccessRead::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return TAccessDateTime::FromSerial(sqlite3_value_double(value), out) ? TAccessRead::Ok
                                                                             : TAccessRead::Invalid;
    case SQLITE_TEXT: {
        const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                    static_cast<std::size_t>(sqlite3_value_bytes(value)));
        if (ParseCanonicalDateTime(text, out))
            return TAccessRead::Ok;
        TAccessNumber number;
        if (ParseAccessNumber(text, number))
            return TAccessDateTime::FromSerial(number.AsDouble(), out) ? TAccessRead::Ok
                                                                       : TAccessRead::Invalid;
        return ParseAccessDateText(text, RegionalDateOrder(), CurrentYear(), out)
                   ? TAccessRead::Ok
                   : TAccessRead::Invalid;
    }
    default:
        return TAccessRead::Invalid;
    }
}

// Zero is handled first so that -0.0, which compares equal to it, also gives "0" rather than the
// "-0" to_chars would write.
std::string AccessNumberText(double value) {
    if (value == 0)
        return "0";
    char buf[40];
    // What printf("%.15G") writes, without its cost.
    const auto written =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    // to_chars writes a lowercase exponent such as 1e+20, which is raised to E here.
    for (char* p = buf; p < written.ptr; ++p)
        if (*p == 'e')
            *p = 'E';
    return std::string(buf, written.ptr);
}

// Doubles are written into FOwned and viewed there, so that view lives as long as this object;
// other values use the text SQLite holds, with integers converted by SQLite.
bool TAccessText::Read(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_FLOAT:
        FOwned = AccessNumberText(sqlite3_value_double(value));
        FView = FOwned;
        return true;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        // A null text pointer is read as an empty view.
        FView = std::string_view(text ? text : "",
                                 static_cast<std::size_t>(sqlite3_value_bytes(value)));
        return true;
    }
    }
}

double BankersRound(double value, int digits) {
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    // At or above 2^53 every double is already whole, so rounding could not change it; such
    // values, and those whose scaling overflows, are returned unchanged.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0)
        return value;
    // nearbyint follows the current rounding mode, which is round-half-even by default.
    return std::nearbyint(scaled) / scale;
}

namespace {

// Ok reads on; otherwise the result is set as NumberArgument and DateArgument say.
bool Accept(TAccessRead read, sqlite3_context* ctx, sqlite3_value* value,
            std::string_view function) {
    switch (read) {
    case TAccessRead::Ok:
        return true;
    case TAccessRead::Null:
        sqlite3_result_null(ctx);
        return false;
    case TAccessRead::Invalid:
        ResultTypeMismatch(ctx, function, value);
        return false;
    }
    return false;
}

} // namespace

bool NumberArgument(sqlite3_context* ctx, sqlite3_value* value, std::string_view function,
                    TAccessNumber& out) {
    return Accept(ReadAccessNumber(value, out), ctx, value, function);
}

bool DateArgument(sqlite3_context* ctx, sqlite3_value* value, std::string_view function,
                  TAccessDateTime& out) {
    return Accept(ReadAccessDate(value, out), ctx, value, function);
}

void ResultError(sqlite3_context* ctx, const std::string& message) {
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

void ResultTypeMismatch(sqlite3_context* ctx, std::string_view function, sqlite3_value* value) {
    std::string shown;
    TAccessText text;
    // A NULL argument shows as empty quotes; any other shows at most the first 60 bytes of its
    // text, with doubles written as Access writes them.
    if (text.Read(value))
        shown = std::string(text.View().substr(0, 60));
    const std::string message =
        std::string(function) + ": type mismatch, cannot convert '" + shown + "'";
    ResultError(ctx, message);
}

void ResultDate(sqlite3_context* ctx, const TAccessDateTime& date) {
    if (!date.InRange()) {
        // Passing -1 lets SQLite take the message up to its terminator.
        sqlite3_result_error(ctx, "date outside the years 100 to 9999", -1);
        return;
    }
    ResultText(ctx, date.ToText());
}

void ResultNumber(sqlite3_context* ctx, const TAccessNumber& number) {
    if (number.IsInteger)
        sqlite3_result_int64(ctx, number.Integer);
    else
        sqlite3_result_double(ctx, number.Real);
}

void ResultText(sqlite3_context* ctx, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the text may point into a temporary, such
    // as the string from ToText in ResultDate.
    sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace tabulex
