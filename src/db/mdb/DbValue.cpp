/*
 * Converts stored date/time and number values into text and back. Dates come either from a double
 * serial or from a day number plus 100-ns ticks. Both fill TDbDateTime with civil fields, a
 * seven-digit Fraction in 100-ns units and the Serial. ParseDateTimeText reads the text that
 * AppendDateTimeText writes. Doubles, floats, scaled 128-bit decimals and raw bytes each get their
 * own text form, built from the shortest round-trip decimal where one exists.
 */
#include "db/mdb/DbValue.h"

#include "platform/Calendar.h"

#include <charconv>
#include <cmath>

namespace tabulex {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kTicksPerDay = 864'000'000'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// The valid day range covers years 1 through 9999 in the DaysFromCivil numbering and is computed
// once.
std::int64_t MinDay() {
    static const std::int64_t day = DaysFromCivil(1, 1, 1);
    return day;
}

std::int64_t MaxDay() {
    static const std::int64_t day = DaysFromCivil(9999, 12, 31);
    return day;
}

// The value is cast to unsigned, so callers pass only non-negative numbers; zeros are padded on
// the left up to width, so (7, 2) gives "07".
void AppendDigits(std::string& out, int value, int width) {
    char buffer[16];
    int n = 0;
    unsigned v = static_cast<unsigned>(value);
    do {
        buffer[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = n; i < width; ++i)
        out.push_back('0');
    while (n > 0)
        out.push_back(buffer[--n]);
}

// Reads exactly this many digits; pos moves only when all of them are digits and fit in the text.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t digits, int& value) {
    if (pos + digits > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    return true;
}

} // namespace

bool DateTimeFromSerial(double serial, TDbDateTime& out) {
    if (!std::isfinite(serial))
        return false;
    // trunc rounds toward zero and the time is taken from the absolute fraction, so 1.5 gives day
    // 1 at 12:00 and -1.25 gives day -1 at 06:00.
    const double dayPart = std::trunc(serial);
    if (dayPart < static_cast<double>(MinDay()) || dayPart > static_cast<double>(MaxDay()))
        return false;
    std::int64_t day = static_cast<std::int64_t>(dayPart);
    std::int64_t ms = std::llround(std::fabs(serial - dayPart) * static_cast<double>(kMsPerDay));
    if (ms >= kMsPerDay) {
        // The time rounded up to midnight: the next day, whichever side of day 0 we are on.
        ++day;
        ms -= kMsPerDay;
    }
    // Rounding up to the next day can step past 9999-12-31.
    if (day > MaxDay())
        return false;
    CivilFromDays(day, out.Year, out.Month, out.Day);
    out.Hour = static_cast<int>(ms / 3'600'000);
    out.Minute = static_cast<int>(ms / 60'000 % 60);
    out.Second = static_cast<int>(ms / 1000 % 60);
    // Milliseconds become 100-ns units: 123 ms gives 1,230,000.
    out.Fraction = static_cast<int>(ms % 1000) * 10'000;
    // Serial keeps the input as given, before rounding to milliseconds.
    out.Serial = serial;
    return true;
}

// ticksOfDay must lie in [0, 864,000,000,000); the sub-second remainder becomes Fraction, so no
// rounding happens here.
bool DateTimeFromTicks(std::int64_t days, std::int64_t ticksOfDay, TDbDateTime& out) {
    if (days < MinDay() || days > MaxDay() || ticksOfDay < 0 || ticksOfDay >= kTicksPerDay)
        return false;
    CivilFromDays(days, out.Year, out.Month, out.Day);
    const std::int64_t seconds = ticksOfDay / kTicksPerSecond;
    out.Hour = static_cast<int>(seconds / 3600);
    out.Minute = static_cast<int>(seconds / 60 % 60);
    out.Second = static_cast<int>(seconds % 60);
    out.Fraction = static_cast<int>(ticksOfDay % kTicksPerSecond);
    out.Serial =
        SerialOfDays(days, static_cast<double>(ticksOfDay) / static_cast<double>(kTicksPerDay));
    return true;
}

// Writes "YYYY-MM-DD HH:MM:SS" and, only when Fraction is nonzero, a fraction with its trailing
// zeros dropped. 1,230,000 gives ".123", and 500 gives ".00005", since seven digits less two zeros
// leaves five.
void AppendDateTimeText(std::string& out, const TDbDateTime& value) {
    AppendDigits(out, value.Year, 4);
    out.push_back('-');
    AppendDigits(out, value.Month, 2);
    out.push_back('-');
    AppendDigits(out, value.Day, 2);
    out.push_back(' ');
    AppendDigits(out, value.Hour, 2);
    out.push_back(':');
    AppendDigits(out, value.Minute, 2);
    out.push_back(':');
    AppendDigits(out, value.Second, 2);
    if (value.Fraction > 0) {
        int fraction = value.Fraction;
        int digits = 7;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        out.push_back('.');
        AppendDigits(out, fraction, digits);
    }
}

// Accepts a date alone, or a date followed by a space or 'T' and HH:MM, with optional :SS and an
// optional .fraction.
bool ParseDateTimeText(std::string_view text, TDbDateTime& out) {
    TDbDateTime value;
    std::size_t pos = 0;
    if (!ReadNumber(text, pos, 4, value.Year) || pos >= text.size() || text[pos++] != '-' ||
        !ReadNumber(text, pos, 2, value.Month) || pos >= text.size() || text[pos++] != '-' ||
        !ReadNumber(text, pos, 2, value.Day))
        return false;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T')
            return false;
        ++pos;
        if (!ReadNumber(text, pos, 2, value.Hour) || pos >= text.size() || text[pos++] != ':' ||
            !ReadNumber(text, pos, 2, value.Minute))
            return false;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!ReadNumber(text, pos, 2, value.Second))
                return false;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                // The first fraction digit counts 1,000,000 units of 100 ns; once scale reaches 0,
                // any digits after the seventh are read but add nothing.
                int scale = 1'000'000;
                if (pos >= text.size())
                    return false;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    value.Fraction += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
            }
        }
    }
    // Any text left over fails the parse, and the field ranges are checked before the round trip
    // through the day number.
    if (pos != text.size() || value.Month < 1 || value.Month > 12 || value.Day < 1 ||
        value.Day > 31 || value.Hour > 23 || value.Minute > 59 || value.Second > 59 ||
        value.Year < 1)
        return false;
    const std::int64_t day = DaysFromCivil(value.Year, value.Month, value.Day);
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    if (d != value.Day || m != value.Month)
        return false; // 2021-02-30 and the like
    // Serial is built from ticks in the same way as in DateTimeFromTicks.
    const std::int64_t ticks =
        (value.Hour * 3600LL + value.Minute * 60LL + value.Second) * kTicksPerSecond +
        value.Fraction;
    value.Serial =
        SerialOfDays(day, static_cast<double>(ticks) / static_cast<double>(kTicksPerDay));
    out = value;
    return true;
}

// Exponents from -5 to 14 print as plain decimals. Others print as the shortest mantissa, an 'E',
// a sign and the exponent without padding: 1e20 gives "1E+20" and 1.5e-7 gives "1.5E-7". Negative
// zero prints as "0".
void AppendDouble(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    if (value == 0) {
        out.push_back('0');
        return;
    }
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    int exponent = 0;
    // A leading '+' is skipped because from_chars does not accept it, while '-' is kept.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    if (exponent >= -5 && exponent < 15) {
        AppendPlainDouble(out, value);
        return;
    }
    out.append(text.substr(0, e));
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    AppendDigits(out, exponent < 0 ? -exponent : exponent, 1);
}

// Non-finite values go to AppendDouble, which returns them without calling back, so the two never
// loop. The buffer has room for the longest fixed form a double can take.
void AppendPlainDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        AppendDouble(out, value);
        return;
    }
    if (value == 0) {
        out.push_back('0');
        return;
    }
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

// Passing through the float's shortest decimal keeps 0.15f as 0.15 rather than the float's binary
// expansion.
double FloatToDouble(float value) {
    if (!std::isfinite(value))
        return static_cast<double>(value);
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double result = 0;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

// magnitude is the value times 10^scale. Digits are collected lowest first and trailing zeros of
// the fraction are dropped. 12500 with scale 4 keeps "125" with two fraction digits, which gives
// "1.25". 5 with scale 3 has integerDigits -2, which gives "0.005".
void AppendScaledDecimal(std::string& out, bool negative, unsigned __int128 magnitude, int scale) {
    char digits[48];
    int n = 0;
    // Most values fit 64 bits, whose division costs a fraction of the 128-bit one.
    while (magnitude > UINT64_MAX && n < 48) {
        digits[n++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    auto small = static_cast<std::uint64_t>(magnitude);
    do {
        digits[n++] = static_cast<char>('0' + small % 10);
        small /= 10;
    } while (small != 0 && n < 48);
    // digits holds the number backwards; drop zeros of the fraction from its end.
    int first = 0;
    int fractionDigits = scale;
    while (fractionDigits > 0 && first < n && digits[first] == '0') {
        ++first;
        --fractionDigits;
    }
    // Only zeros were found inside the fraction, so the value prints as "0" with no sign.
    if (first == n) {
        out.push_back('0');
        return;
    }
    char text[96];
    char* p = text;
    if (negative)
        *p++ = '-';
    const int integerDigits = n - first - fractionDigits;
    if (integerDigits <= 0) {
        *p++ = '0';
    } else {
        for (int i = n - 1; i >= n - integerDigits; --i)
            *p++ = digits[i];
    }
    if (fractionDigits > 0) {
        *p++ = '.';
        for (int i = integerDigits; i < 0; ++i)
            *p++ = '0';
        for (int i = std::min(n, first + fractionDigits) - 1; i >= first; --i)
            *p++ = digits[i];
    }
    out.append(text, p);
}

// Counts from the first nonzero digit to the last one, skipping sign and point: "0.012030" counts
// 1, 2, 0 and 3, giving 4, and all-zero text gives 0.
int SignificantDigits(std::string_view decimalText) {
    int count = 0;
    int pendingZeros = 0;
    bool started = false;
    for (char c : decimalText) {
        if (c < '0' || c > '9')
            continue;
        if (c == '0') {
            if (started)
                ++pendingZeros;
            continue;
        }
        started = true;
        count += pendingZeros + 1;
        pendingZeros = 0;
    }
    return count;
}

// Appends two upper-case hex digits per byte, high nibble first, so byte 0x3A gives "3A".
void AppendHexUpper(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * 2);
    char* p = out.data() + start;
    for (unsigned char c : bytes) {
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 15];
    }
}

} // namespace tabulex
