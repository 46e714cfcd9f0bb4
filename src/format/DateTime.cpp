#include "format/DateTime.h"

#include "format/Regex.h"
#include "format/TextRoutines.h"
#include "platform/Calendar.h"
#include "platform/Strings.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tabulex {

namespace {

using namespace formattext;

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr long long MsPerDay = 86400000;

void AppendPadded(std::string& out, int value, int width) {
    char digits[16];
    const unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int count = static_cast<int>(end - digits);
    if (value < 0)
        out.push_back('-');
    if (count < width)
        out.append(static_cast<size_t>(width - count), '0');
    out.append(digits, end);
}

void AppendNumber(std::string& out, int value) {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string Pad(int value, int width) {
    std::string text;
    AppendPadded(text, value, width);
    return text;
}

// ---- pattern tokens -------------------------------------------------------------------

enum class TTok {
    Literal,
    Year2,
    Year4,
    Month,
    Month2,
    MonthShort,
    MonthLong,
    Day,
    Day2,
    DayShort,
    DayLong,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2,
    Milli,
    Milli3,
    AmPmUpper,
    AmPmLower,
    AmPmLetter,
    AmPmLocale,
    DateSep,
    TimeSep
};

struct TToken {
    TTok Kind;
    std::string Text; // literal text, or the pattern text of an AM/PM token (for its case)
};

bool IsHourToken(TTok kind) {
    return kind == TTok::Hour || kind == TTok::Hour2;
}

size_t RunLength(std::string_view p, size_t i) {
    size_t n = 1;
    while (i + n < p.size() && Upper(p[i + n]) == Upper(p[i]))
        ++n;
    return n;
}

void Tokenize(std::string_view p, const TFormatSettings& s, std::vector<TToken>& out, int depth);

bool LastFormatTokenIsHour(const std::vector<TToken>& out) {
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        if (it->Kind == TTok::Literal || it->Kind == TTok::TimeSep || it->Kind == TTok::DateSep)
            continue;
        return IsHourToken(it->Kind);
    }
    return false;
}

void PushLiteral(std::vector<TToken>& out, std::string_view text) {
    if (!out.empty() && out.back().Kind == TTok::Literal)
        out.back().Text.append(text);
    else
        out.push_back({TTok::Literal, std::string(text)});
}

void Tokenize(std::string_view p, const TFormatSettings& s, std::vector<TToken>& out, int depth) {
    size_t i = 0;
    while (i < p.size()) {
        const char c = Upper(p[i]);
        const size_t n = RunLength(p, i);
        if (p[i] == '"' || p[i] == '\'') {
            size_t end = p.find(p[i], i + 1);
            if (end == std::string_view::npos)
                end = p.size();
            PushLiteral(out, p.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == 'Y') {
            out.push_back({n >= 3 ? TTok::Year4 : TTok::Year2, {}});
            i += n;
        } else if (c == 'M') {
            const size_t take = n > 4 ? 4 : n;
            if (take <= 2 && LastFormatTokenIsHour(out))
                out.push_back({take == 1 ? TTok::Minute : TTok::Minute2, {}});
            else
                out.push_back({take == 1   ? TTok::Month
                               : take == 2 ? TTok::Month2
                               : take == 3 ? TTok::MonthShort
                                           : TTok::MonthLong,
                               {}});
            i += take;
        } else if (c == 'D') {
            const size_t take = n > 6 ? 6 : n;
            if (take == 5 && depth < 2)
                Tokenize(s.ShortDateFormat, s, out, depth + 1);
            else if (take == 6 && depth < 2)
                Tokenize(s.LongDateFormat, s, out, depth + 1);
            else if (take <= 4)
                out.push_back({take == 1   ? TTok::Day
                               : take == 2 ? TTok::Day2
                               : take == 3 ? TTok::DayShort
                                           : TTok::DayLong,
                               {}});
            i += take;
        } else if (c == 'H') {
            out.push_back({n == 1 ? TTok::Hour : TTok::Hour2, {}});
            i += n > 2 ? 2 : n;
        } else if (c == 'N') {
            out.push_back({n == 1 ? TTok::Minute : TTok::Minute2, {}});
            i += n > 2 ? 2 : n;
        } else if (c == 'S') {
            out.push_back({n == 1 ? TTok::Second : TTok::Second2, {}});
            i += n > 2 ? 2 : n;
        } else if (c == 'Z') {
            out.push_back({n >= 3 ? TTok::Milli3 : TTok::Milli, {}});
            i += n >= 3 ? 3 : 1;
        } else if (c == 'T' && depth < 2) {
            Tokenize(n >= 2 ? s.LongTimeFormat : s.ShortTimeFormat, s, out, depth + 1);
            i += n >= 2 ? 2 : 1;
        } else if (c == 'C' && depth < 2) {
            Tokenize(s.ShortDateFormat, s, out, depth + 1);
            PushLiteral(out, " ");
            Tokenize(s.LongTimeFormat, s, out, depth + 1);
            i += 1;
        } else if (c == 'A' && SameText(p.substr(i, 5), "AM/PM")) {
            out.push_back({TTok::AmPmUpper, std::string(p.substr(i, 5))});
            i += 5;
        } else if (c == 'A' && SameText(p.substr(i, 3), "A/P")) {
            out.push_back({TTok::AmPmLetter, std::string(p.substr(i, 3))});
            i += 3;
        } else if (c == 'A' && SameText(p.substr(i, 4), "AMPM")) {
            out.push_back({TTok::AmPmLocale, {}});
            i += 4;
        } else if (p[i] == '/') {
            out.push_back({TTok::DateSep, {}});
            i += 1;
        } else if (p[i] == ':') {
            out.push_back({TTok::TimeSep, {}});
            i += 1;
        } else {
            PushLiteral(out, p.substr(i, 1));
            i += 1;
        }
    }
}

std::vector<TToken> Tokenize(std::string_view pattern, const TFormatSettings& s) {
    std::vector<TToken> tokens;
    Tokenize(pattern, s, tokens, 0);
    // The AM/PM token of the regional style keeps the case of the letters as written.
    for (TToken& t : tokens) {
        if (t.Kind == TTok::AmPmUpper && t.Text == LowerCase(t.Text))
            t.Kind = TTok::AmPmLower;
    }
    return tokens;
}

bool HasAmPm(const std::vector<TToken>& tokens) {
    for (const TToken& t : tokens) {
        if (t.Kind == TTok::AmPmUpper || t.Kind == TTok::AmPmLower || t.Kind == TTok::AmPmLetter ||
            t.Kind == TTok::AmPmLocale)
            return true;
    }
    return false;
}

int DayOfWeek(const TDateTime& v) {
    // 0 = Sunday, as the regional settings order day names.
    return WeekdayOfDays(DaysFromCivil(v.Year, v.Month, v.Day));
}

std::string EscapeRegex(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') {
            out += "\\s+";
            continue;
        }
        if (std::string_view("\\^$.|?*+()[]{}-/#").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// ---- reading --------------------------------------------------------------------------

enum class TRole { None, Year2, Year4, Month, MonthName, Day, Hour, Minute, Second, Milli, AmPm };

struct TReadPattern {
    std::unique_ptr<TRegex> Regex;
    std::vector<TRole> Roles; // one per capture
    bool TwelveHour = false;
};

TReadPattern BuildReadPattern(std::string_view pattern, const TFormatSettings& s) {
    std::vector<TToken> tokens = Tokenize(pattern, s);
    TReadPattern read;
    read.TwelveHour = HasAmPm(tokens);
    std::string re = "^\\s*";
    auto capture = [&](const char* text, TRole role) {
        re += text;
        read.Roles.push_back(role);
    };
    for (const TToken& t : tokens) {
        switch (t.Kind) {
        case TTok::Literal:
            re += EscapeRegex(t.Text);
            break;
        case TTok::DateSep:
            re += EscapeRegex(s.DateSeparator);
            break;
        case TTok::TimeSep:
            re += EscapeRegex(s.TimeSeparator);
            break;
        case TTok::Year2:
            capture("(\\d{2})", TRole::Year2);
            break;
        case TTok::Year4:
            capture("(\\d{4})", TRole::Year4);
            break;
        case TTok::Month:
        case TTok::Month2:
            capture("(\\d{1,2})", TRole::Month);
            break;
        case TTok::MonthShort:
        case TTok::MonthLong:
            capture("([^\\d\\s]+?)", TRole::MonthName);
            break;
        case TTok::Day:
        case TTok::Day2:
            capture("(\\d{1,2})", TRole::Day);
            break;
        case TTok::DayShort:
        case TTok::DayLong:
            re += "[^\\d\\s]+?";
            break;
        case TTok::Hour:
        case TTok::Hour2:
            capture("(\\d{1,2})", TRole::Hour);
            break;
        case TTok::Minute:
        case TTok::Minute2:
            capture("(\\d{1,2})", TRole::Minute);
            break;
        case TTok::Second:
        case TTok::Second2:
            capture("(\\d{1,2})", TRole::Second);
            break;
        case TTok::Milli:
        case TTok::Milli3:
            capture("(\\d{1,3})", TRole::Milli);
            break;
        default:
            capture("([^\\d\\s]+)", TRole::AmPm);
            break;
        }
    }
    re += "\\s*$";
    read.Regex = std::make_unique<TRegex>(re);
    return read;
}

const TReadPattern& CachedReadPattern(std::string_view pattern, const TFormatSettings& s) {
    // Values of one column share one pattern; compiling once per pattern keeps reading cheap.
    thread_local std::map<std::string, TReadPattern> cache;
    std::string key = std::string(pattern) + '\x1f' + s.DateSeparator + '\x1f' + s.TimeSeparator +
                      '\x1f' + s.ShortDateFormat + '\x1f' + s.LongDateFormat + '\x1f' +
                      s.ShortTimeFormat + '\x1f' + s.LongTimeFormat;
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 64)
            cache.clear();
        it = cache.emplace(key, BuildReadPattern(pattern, s)).first;
    }
    return it->second;
}

int MonthOfName(std::string_view name, const TFormatSettings& s) {
    static const char* english[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string word = TrimWhiteSpace(name);
    for (int m = 0; m < 12; ++m) {
        if (SameText(word, s.LongMonthNames[m]) || SameText(word, s.ShortMonthNames[m]))
            return m + 1;
    }
    for (int m = 0; m < 12; ++m) {
        if (StartsWith(LowerCase(word), english[m]))
            return m + 1;
    }
    return 0;
}

int TwoDigitYear(int yy) {
    // The usual sliding window: the century that puts the year within 50 years of today.
    const auto today = std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    const int base = static_cast<int>(today.year()) - 50;
    int year = yy + base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

} // namespace

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= DaysInMonth(year, month);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        throw std::runtime_error("Invalid date or time: " + Pad(year, 4) + "-" + Pad(month, 2) +
                                 "-" + Pad(day, 2) + " " + Pad(hour, 2) + ":" + Pad(minute, 2) +
                                 ":" + Pad(second, 2) + "." + Pad(millisecond, 3));
    return {year, month, day, hour, minute, second, millisecond};
}

double DateTimeToSerial(const TDateTime& v) {
    const double time =
        ((v.Hour * 60.0 + v.Minute) * 60.0 + v.Second + v.Millisecond / 1000.0) / 86400.0;
    return SerialOfDays(DaysFromCivil(v.Year, v.Month, v.Day), time);
}

TDateTime SerialToDateTime(double serial) {
    // Serials of 0001-01-01 and 9999-12-31 end of day.
    if (!std::isfinite(serial) || serial < -693593.0 || serial >= 2958466.0)
        throw std::runtime_error("Invalid date serial: " + std::to_string(serial));
    double whole = std::trunc(serial);
    long long ms = std::llround(std::fabs(serial - whole) * MsPerDay);
    long long days = static_cast<long long>(whole);
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        ++days; // midnight of the next day, whichever side of day 0 we are on
    }
    TDateTime v;
    CivilFromDays(days, v.Year, v.Month, v.Day);
    if (v.Year < 1 || v.Year > 9999)
        throw std::runtime_error("Invalid date serial: " + std::to_string(serial));
    v.Hour = static_cast<int>(ms / 3600000);
    v.Minute = static_cast<int>(ms / 60000 % 60);
    v.Second = static_cast<int>(ms / 1000 % 60);
    v.Millisecond = static_cast<int>(ms % 1000);
    return v;
}

struct TDateTimeFormat::TCompiled {
    std::vector<TToken> Tokens;
    bool Twelve = false;
    TFormatSettings Settings;
};

TDateTimeFormat::TDateTimeFormat(std::string_view pattern, const TFormatSettings& s) {
    auto compiled = std::make_shared<TCompiled>();
    compiled->Tokens = Tokenize(pattern, s);
    compiled->Twelve = HasAmPm(compiled->Tokens);
    compiled->Settings = s;
    FCompiled = std::move(compiled);
}

void TDateTimeFormat::AppendTo(std::string& out, const TDateTime& v) const {
    const TFormatSettings& s = FCompiled->Settings;
    const bool twelve = FCompiled->Twelve;
    const int hour = twelve ? (v.Hour % 12 == 0 ? 12 : v.Hour % 12) : v.Hour;
    const bool pm = v.Hour >= 12;
    for (const TToken& t : FCompiled->Tokens) {
        switch (t.Kind) {
        case TTok::Literal:
            out += t.Text;
            break;
        case TTok::DateSep:
            out += s.DateSeparator;
            break;
        case TTok::TimeSep:
            out += s.TimeSeparator;
            break;
        case TTok::Year2:
            AppendPadded(out, v.Year % 100, 2);
            break;
        case TTok::Year4:
            AppendPadded(out, v.Year, 4);
            break;
        case TTok::Month:
            AppendNumber(out, v.Month);
            break;
        case TTok::Month2:
            AppendPadded(out, v.Month, 2);
            break;
        case TTok::MonthShort:
            out += s.ShortMonthNames[v.Month - 1];
            break;
        case TTok::MonthLong:
            out += s.LongMonthNames[v.Month - 1];
            break;
        case TTok::Day:
            AppendNumber(out, v.Day);
            break;
        case TTok::Day2:
            AppendPadded(out, v.Day, 2);
            break;
        case TTok::DayShort:
            out += s.ShortDayNames[DayOfWeek(v)];
            break;
        case TTok::DayLong:
            out += s.LongDayNames[DayOfWeek(v)];
            break;
        case TTok::Hour:
            AppendNumber(out, hour);
            break;
        case TTok::Hour2:
            AppendPadded(out, hour, 2);
            break;
        case TTok::Minute:
            AppendNumber(out, v.Minute);
            break;
        case TTok::Minute2:
            AppendPadded(out, v.Minute, 2);
            break;
        case TTok::Second:
            AppendNumber(out, v.Second);
            break;
        case TTok::Second2:
            AppendPadded(out, v.Second, 2);
            break;
        case TTok::Milli:
            AppendNumber(out, v.Millisecond);
            break;
        case TTok::Milli3:
            AppendPadded(out, v.Millisecond, 3);
            break;
        case TTok::AmPmUpper:
            out += pm ? "PM" : "AM";
            break;
        case TTok::AmPmLower:
            out += pm ? "pm" : "am";
            break;
        case TTok::AmPmLetter:
            out += t.Text[0] == 'a' ? (pm ? "p" : "a") : (pm ? "P" : "A");
            break;
        case TTok::AmPmLocale:
            out += pm ? s.TimePMString : s.TimeAMString;
            break;
        }
    }
}

std::string FormatDateTime(std::string_view pattern, const TDateTime& v, const TFormatSettings& s) {
    std::string out;
    TDateTimeFormat(pattern, s).AppendTo(out, v);
    return out;
}

std::optional<TDateTime> ReadDateTime(std::string_view text, std::string_view pattern,
                                      const TFormatSettings& s) {
    const TReadPattern& read = CachedReadPattern(pattern, s);
    std::optional<TRegexMatch> m = read.Regex->Search(text);
    if (!m)
        return std::nullopt;
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, milli = 0;
    int amPm = 0; // 1 am, 2 pm
    for (size_t g = 0; g < read.Roles.size(); ++g) {
        std::string_view part = m->Group(g + 1);
        const int number = IsDigits(part) ? std::stoi(std::string(part)) : -1;
        switch (read.Roles[g]) {
        case TRole::Year2:
            year = TwoDigitYear(number);
            break;
        case TRole::Year4:
            year = number;
            break;
        case TRole::Month:
            month = number;
            break;
        case TRole::MonthName:
            month = MonthOfName(part, s);
            break;
        case TRole::Day:
            day = number;
            break;
        case TRole::Hour:
            hour = number;
            break;
        case TRole::Minute:
            minute = number;
            break;
        case TRole::Second:
            second = number;
            break;
        case TRole::Milli:
            milli = number * (part.size() == 1 ? 100 : part.size() == 2 ? 10 : 1);
            break;
        case TRole::AmPm: {
            std::string word = UpperCase(part);
            if (word == "AM" || word == "A" || SameText(part, s.TimeAMString))
                amPm = 1;
            else if (word == "PM" || word == "P" || SameText(part, s.TimePMString))
                amPm = 2;
            else
                return std::nullopt;
            break;
        }
        case TRole::None:
            break;
        }
    }
    if (read.TwelveHour) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (amPm == 2 ? 12 : 0);
    }
    if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return TDateTime{year, month, day, hour, minute, second, milli};
}

std::string RegionalDateTimeText(const TDateTime& value, TFieldType type,
                                 const TFormatSettings& s) {
    std::string text;
    TRegionalDateTimeFormat(s).AppendTo(text, value, type);
    return text;
}

TRegionalDateTimeFormat::TRegionalDateTimeFormat(const TFormatSettings& s)
    : FDate(s.ShortDateFormat, s), FTime(s.LongTimeFormat, s) {}

void TRegionalDateTimeFormat::AppendTo(std::string& out, const TDateTime& value,
                                       TFieldType type) const {
    if (type == ftDate) {
        FDate.AppendTo(out, value);
        return;
    }
    if (type == ftTime) {
        FTime.AppendTo(out, value);
        return;
    }
    FDate.AppendTo(out, value);
    if (value.Hour || value.Minute || value.Second || value.Millisecond) {
        out += ' ';
        FTime.AppendTo(out, value);
    }
}

TDateTime ReadRegionalDateTime(std::string_view text, TFieldType type, const TFormatSettings& s) {
    std::optional<TDateTime> value;
    std::string expected;
    if (type == ftTime) {
        expected = s.LongTimeFormat;
        value = ReadDateTime(text, s.LongTimeFormat, s);
        if (!value)
            value = ReadDateTime(text, "hh:nn:ss", TFormatSettings::CLocale());
    } else {
        expected = s.ShortDateFormat;
        value = ReadDateTime(text, s.ShortDateFormat, s);
        if (type != ftDate) {
            expected += " " + s.LongTimeFormat;
            if (!value)
                value = ReadDateTime(text, s.ShortDateFormat + " " + s.LongTimeFormat, s);
        }
        const TFormatSettings iso = TFormatSettings::CLocale();
        for (const char* form : {"yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd hh:nn:ss.zzz",
                                 "yyyy-mm-dd'T'hh:nn:ss", "yyyy-mm-dd'T'hh:nn:ss.zzz"}) {
            if (!value)
                value = ReadDateTime(text, form, iso);
        }
    }
    if (!value)
        throw std::runtime_error("'" + std::string(text) + "' is not a valid " +
                                 std::string(FieldTypeName(type)) + " value (expected " + expected +
                                 ")");
    return *value;
}

} // namespace tabulex
