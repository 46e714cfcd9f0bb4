/*
 * Converts Access date/time values between calendar fields, serial numbers and text.
 * TAccessDateTime holds whole days and seconds as integers: FromParts checks the calendar fields
 * and converts them through DaysFromCivil, and ToText, ToSerial and FromSerial read the value back
 * out. Free-form text is tried first as the canonical database form. Otherwise SplitPieces cuts it
 * into tokens, ExtractTime claims the time tokens, ResolveDate turns the remaining numbers and
 * month name into year, month and day, and FromParts checks the result. Month names, AM/PM words
 * and the short date pattern come from the regional FormatSettings on each call.
 */
#include "db/accesssql/AccessFunctionDate.h"

#include "platform/Calendar.h"
#include "platform/RegionalSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

namespace tabulex {

namespace {

// Scales a fraction of a day to seconds and back in ToSerial and FromSerial.
constexpr std::int64_t kSecondsPerDay = 86400;
// 0100-01-01 and 9999-12-31 as days since day zero: the range Access can store.
constexpr std::int64_t kFirstDay = -657434;
// FromSerial and InRange both bound Days by this pair.
constexpr std::int64_t kLastDay = 2958465;

// Writes value right-aligned in exactly width zero-padded digits and advances p past them; higher
// digits that do not fit are dropped, so 12345 with width 4 writes "2345".
void Put(char*& p, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    p += width;
}

// Reads exactly count digits starting at pos. Fails when the range runs past the end or holds a
// non-digit, e.g. Digits("1995-01", 0, 4, v) gives 1995.
bool Digits(std::string_view s, size_t pos, size_t count, int& value) {
    if (pos + count > s.size())
        return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// ---- general date text -------------------------------------------------------------------

struct TPiece {
    enum TKind { Number, Word, Colon, Dot } Kind;
    std::string_view Text;
    // Only Number pieces set Value, to the decimal value of Text.
    int Value = 0;
};

bool IsAsciiAlpha(unsigned char c) {
    // Any byte from 0x80 up counts as a letter, so a UTF-8 regional month name stays in one Word
    // piece.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// Folds only ASCII letters; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// 1..12 for an English or regional month name or its abbreviation, 0 otherwise.
int MonthOfName(std::string_view word) {
    static const std::array<const char*, 12> english = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    for (int m = 0; m < 12; ++m) {
        const std::string_view full = english[m];
        // English names match in full or by a prefix of three letters or more, so "sep" and "sept"
        // both give 9.
        if (EqualsNoCase(word, full) || (word.size() >= 3 && word.size() < full.size() &&
                                         EqualsNoCase(word, full.substr(0, word.size()))))
            return m + 1;
    }
    // Regional names must match the long or the short name in full.
    const TFormatSettings& fs = FormatSettings();
    for (int m = 0; m < 12; ++m)
        if (EqualsNoCase(word, fs.LongMonthNames[m]) || EqualsNoCase(word, fs.ShortMonthNames[m]))
            return m + 1;
    return 0;
}

// Numbers become Number pieces, letter runs Word pieces, and ':' and '.' their own pieces. Spaces,
// tabs, '/', '-' and ',' only separate and are dropped, so "31-Jan-1995" gives Number 31, Word
// Jan, Number 1995. Any other character fails the whole text.
bool SplitPieces(std::string_view text, TPiece* pieces, int& count) {
    count = 0;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        TPiece piece{TPiece::Number, {}, 0};
        if (c >= '0' && c <= '9') {
            size_t j = i;
            int value = 0;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
                // A tenth digit fails the text, which keeps value inside an int.
                if (j - i >= 9)
                    return false;
                value = value * 10 + (text[j] - '0');
                ++j;
            }
            piece = {TPiece::Number, text.substr(i, j - i), value};
            i = j;
        } else if (IsAsciiAlpha(c)) {
            size_t j = i;
            while (j < text.size() && IsAsciiAlpha(static_cast<unsigned char>(text[j])))
                ++j;
            piece = {TPiece::Word, text.substr(i, j - i), 0};
            i = j;
        } else if (c == ':') {
            piece = {TPiece::Colon, text.substr(i, 1), 0};
            ++i;
        } else if (c == '.') {
            piece = {TPiece::Dot, text.substr(i, 1), 0};
            ++i;
        } else if (c == ' ' || c == '/' || c == '-' || c == ',' || c == '\t') {
            ++i;
            continue;
        } else {
            return false;
        }
        // Sixteen pieces is the size of the arrays in ParseAccessDateText.
        if (count == 16)
            return false;
        pieces[count++] = piece;
    }
    return true;
}

struct TTimeParts {
    bool Found = false;
    int Hour = 0, Minute = 0, Second = 0, Ticks = 0;
    bool HasFraction = false;
};

// Sets pm and returns true for "am", "a", "pm", "p" or the regional AM/PM strings, in any ASCII
// case.
bool IsAmPm(std::string_view w, bool& pm) {
    const TFormatSettings& fs = FormatSettings();
    if (EqualsNoCase(w, "am") || EqualsNoCase(w, "a") || EqualsNoCase(w, fs.TimeAMString)) {
        pm = false;
        return true;
    }
    if (EqualsNoCase(w, "pm") || EqualsNoCase(w, "p") || EqualsNoCase(w, fs.TimePMString)) {
        pm = true;
        return true;
    }
    return false;
}

// Takes the time out of the pieces (marking them used); false when a time is malformed.
bool ExtractTime(TPiece* p, int count, bool* used, TTimeParts& time) {
    // Looks for the first number followed by colon and number, or by an AM/PM word, and returns
    // right after handling it, so any later time-like pieces stay unused. Text with no such pair
    // returns true with Found left false.
    for (int i = 0; i < count; ++i) {
        const bool colon = i + 2 < count && p[i].Kind == TPiece::Number &&
                           p[i + 1].Kind == TPiece::Colon && p[i + 2].Kind == TPiece::Number;
        bool pm = false;
        const bool bareAmPm = i + 1 < count && p[i].Kind == TPiece::Number &&
                              p[i + 1].Kind == TPiece::Word && IsAmPm(p[i + 1].Text, pm);
        if (!colon && !bareAmPm)
            continue;
        time.Found = true;
        time.Hour = p[i].Value;
        used[i] = true;
        int j = i + 1;
        if (colon) {
            time.Minute = p[i + 2].Value;
            used[i + 1] = used[i + 2] = true;
            j = i + 3;
            // Seconds are read only after hour and minute, and a fraction only after seconds.
            if (j + 1 < count && p[j].Kind == TPiece::Colon && p[j + 1].Kind == TPiece::Number) {
                time.Second = p[j + 1].Value;
                used[j] = used[j + 1] = true;
                j += 2;
                if (j + 1 < count && p[j].Kind == TPiece::Dot && p[j + 1].Kind == TPiece::Number) {
                    std::string_view f = p[j + 1].Text;
                    int ticks = 0;
                    // The fraction is padded or cut to seven digits, so ".5" gives 5000000 ticks
                    // and an eighth or ninth digit is ignored.
                    for (size_t k = 0; k < 7; ++k)
                        ticks = ticks * 10 + (k < f.size() ? f[k] - '0' : 0);
                    time.Ticks = ticks;
                    time.HasFraction = true;
                    used[j] = used[j + 1] = true;
                    j += 2;
                }
            }
        }
        if (j < count && p[j].Kind == TPiece::Word && IsAmPm(p[j].Text, pm)) {
            used[j] = true;
            // With AM/PM the hour must be 1..12. Then 12 AM gives 0, 12 PM gives 12 and 3 PM gives
            // 15.
            if (time.Hour < 1 || time.Hour > 12)
                return false;
            time.Hour = time.Hour % 12 + (pm ? 12 : 0);
        }
        // Minute and second come from digit runs, so they cannot be negative; only the upper
        // bounds need checking.
        return time.Hour <= 23 && time.Minute <= 59 && time.Second <= 59;
    }
    return true;
}

// A year of one or two digits pivots at 30: "05" gives 2005 and "95" gives 1995. Longer years are
// taken as written, so "095" stays 95 and FromParts rejects it.
int ExpandYear(const TPiece& piece) {
    if (piece.Text.size() <= 2)
        return piece.Value < 30 ? 2000 + piece.Value : 1900 + piece.Value;
    return piece.Value;
}

bool LooksLikeYear(const TPiece& piece) {
    // A number counts as a year when written with three or more digits or when it is above 31.
    return piece.Text.size() >= 3 || piece.Value > 31;
}

// Resolves the date pieces (numbers and at most one month name) to year, month and day.
bool ResolveDate(const TPiece* nums, int n, int monthByName, TDateOrder order, int currentYear,
                 int& y, int& m, int& d) {
    // With a month name, two numbers are day and year in whichever order puts the year-like one
    // first. A single number is either the year, with day 1 ("Jan 1995" gives 1995-01-01), or the
    // day in currentYear.
    if (monthByName) {
        m = monthByName;
        if (n == 2) {
            const bool yearFirst = LooksLikeYear(nums[0]);
            d = nums[yearFirst ? 1 : 0].Value;
            y = ExpandYear(nums[yearFirst ? 0 : 1]);
        } else if (n == 1) {
            if (LooksLikeYear(nums[0])) {
                y = ExpandYear(nums[0]);
                d = 1;
            } else {
                y = currentYear;
                d = nums[0].Value;
            }
        } else {
            return false;
        }
        return true;
    }
    // Three numbers led by a year-like one are read year, month, day whatever order says.
    // Otherwise the year is last and only DayMonthYear puts the day first.
    if (n == 3) {
        if (LooksLikeYear(nums[0])) {
            y = ExpandYear(nums[0]);
            m = nums[1].Value;
            d = nums[2].Value;
            return true;
        }
        y = ExpandYear(nums[2]);
        m = nums[order == TDateOrder::DayMonthYear ? 1 : 0].Value;
        d = nums[order == TDateOrder::DayMonthYear ? 0 : 1].Value;
    } else if (n == 2) {
        y = currentYear;
        m = nums[order == TDateOrder::DayMonthYear ? 1 : 0].Value;
        d = nums[order == TDateOrder::DayMonthYear ? 0 : 1].Value;
    } else {
        return false;
    }
    // A month above 12 is swapped with a day of 12 or less: under MonthDayYear "31/1/1995" gives
    // m=31, d=1, which becomes January 31.
    if (m > 12 && d <= 12)
        std::swap(m, d);
    return true;
}

} // namespace

// out is only written on success, and then reset, so Ticks and HasFraction start cleared.
bool TAccessDateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                TAccessDateTime& out) {
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return false;
    out = {};
    out.Days = DaysFromCivil(year, month, day);
    out.Seconds = hour * 3600 + minute * 60 + second;
    return true;
}

void TAccessDateTime::Parts(int& year, int& month, int& day) const {
    CivilFromDays(Days, year, month, day);
}

int TAccessDateTime::WeekdaySunday() const {
    return WeekdayOfDays(Days) + 1;
}

double TAccessDateTime::ToSerial() const {
    // The time is added as (Seconds + Ticks / 1e7) / 86400 of a day, so 18:00:00 adds 0.75.
    return SerialOfDays(Days, (Seconds + Ticks / 1e7) / static_cast<double>(kSecondsPerDay));
}

bool TAccessDateTime::FromSerial(double serial, TAccessDateTime& out) {
    // One day of slack on each side lets a serial near an end still be split. The exact bound is
    // checked by InRange afterwards; NaN and infinity are refused.
    if (!std::isfinite(serial) || serial < kFirstDay - 1.0 || serial > kLastDay + 1.0)
        return false;
    // Days are truncated toward zero and the time comes from the absolute fraction, so -1.25 gives
    // day -1 at 06:00 (21600 seconds).
    std::int64_t days = static_cast<std::int64_t>(std::trunc(serial));
    std::int64_t seconds = std::llround(std::fabs(serial - std::trunc(serial)) * kSecondsPerDay);
    // Rounding can reach a full day, e.g. 0.9999999999 of a day rounds to 86400 seconds and rolls
    // over.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++days; // midnight of the next day, whichever side of day 0 we are on
    }
    out = {};
    out.Days = days;
    out.Seconds = static_cast<std::int32_t>(seconds);
    return out.InRange();
}

bool TAccessDateTime::InRange() const {
    return Days >= kFirstDay && Days <= kLastDay;
}

// The buffer holds the longest form, 19 characters plus '.' and seven tick digits. A year such as
// 100 is written "0100".
std::string TAccessDateTime::ToText() const {
    int y, m, d;
    Parts(y, m, d);
    char buf[32];
    char* p = buf;
    Put(p, y, 4);
    *p++ = '-';
    Put(p, m, 2);
    *p++ = '-';
    Put(p, d, 2);
    *p++ = ' ';
    Put(p, Hour(), 2);
    *p++ = ':';
    Put(p, Minute(), 2);
    *p++ = ':';
    Put(p, Second(), 2);
    if (HasFraction) {
        *p++ = '.';
        Put(p, Ticks, 7);
    }
    return std::string(buf, p);
}

// Every separator sits at a fixed offset: 10 characters for a date alone and at least 19 with a
// time. A fraction of 1..9 digits may follow at offset 20, hence the limit of 29 characters.
bool ParseCanonicalDateTime(std::string_view s, TAccessDateTime& out) {
    int y, m, d, h = 0, n = 0, sec = 0;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) ||
        !Digits(s, 8, 2, d))
        return false;
    if (s.size() > 10) {
        if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':' ||
            !Digits(s, 11, 2, h) || !Digits(s, 14, 2, n) || !Digits(s, 17, 2, sec))
            return false;
    }
    // FromParts resets out, so the fraction is stored only after it succeeds.
    if (!TAccessDateTime::FromParts(y, m, d, h, n, sec, out))
        return false;
    if (s.size() > 19) {
        if (s[19] != '.' || s.size() == 20 || s.size() > 29)
            return false;
        int ticks = 0;
        // Seven tick digits are taken, padded with zeros when shorter, so ".25" gives 2500000.
        for (size_t k = 20; k < 27; ++k) {
            int digit = 0;
            if (k < s.size() && !Digits(s, k, 1, digit))
                return false;
            ticks = ticks * 10 + digit;
        }
        int ignored;
        // Digits eight and nine must be digits but do not change the value.
        for (size_t k = 27; k < s.size(); ++k)
            if (!Digits(s, k, 1, ignored))
                return false;
        out.Ticks = ticks;
        out.HasFraction = true;
    }
    return true;
}

bool ParseAccessDateText(std::string_view text, TDateOrder order, int currentYear,
                         TAccessDateTime& out) {
    // The canonical form is tried first because it is the one the database layer stores.
    if (ParseCanonicalDateTime(text, out))
        return true;
    TPiece pieces[16];
    int count = 0;
    if (!SplitPieces(text, pieces, count) || count == 0)
        return false;
    bool used[16] = {};
    TTimeParts time;
    if (!ExtractTime(pieces, count, used, time))
        return false;
    TPiece nums[16];
    int n = 0, monthByName = 0;
    // Pieces not claimed by the time must be numbers, at most one month name, or stray dots as in
    // 31.01.1995. An unused colon or any other word fails.
    for (int i = 0; i < count; ++i) {
        if (used[i])
            continue;
        if (pieces[i].Kind == TPiece::Number) {
            nums[n++] = pieces[i];
        } else if (pieces[i].Kind == TPiece::Word) {
            const int month = MonthOfName(pieces[i].Text);
            if (!month || monthByName)
                return false;
            monthByName = month;
        } else if (pieces[i].Kind == TPiece::Dot) {
            continue; // 31.01.1995
        } else {
            return false;
        }
    }
    // 1899-12-30 is day zero, the date a time-only text lands on.
    int y = 1899, m = 12, d = 30;
    if (n > 0 || monthByName) {
        if (!ResolveDate(nums, n, monthByName, order, currentYear, y, m, d))
            return false;
    } else if (!time.Found) {
        return false;
    }
    if (!TAccessDateTime::FromParts(y, m, d, time.Hour, time.Minute, time.Second, out))
        return false;
    // FromParts cleared the fraction fields, so they are copied afterwards.
    out.Ticks = time.Ticks;
    out.HasFraction = time.HasFraction;
    return true;
}

// The first of d, m or y in the short date pattern decides the order: "yyyy-mm-dd" gives
// YearMonthDay. A pattern with none of them gives MonthDayYear.
TDateOrder RegionalDateOrder() {
    const std::string& f = FormatSettings().ShortDateFormat;
    for (char c : f) {
        if (c == 'd' || c == 'D')
            return TDateOrder::DayMonthYear;
        if (c == 'm' || c == 'M')
            return TDateOrder::MonthDayYear;
        if (c == 'y' || c == 'Y')
            return TDateOrder::YearMonthDay;
    }
    return TDateOrder::MonthDayYear;
}

TAccessDateTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r converts to local time into a caller-owned struct.
    localtime_r(&now, &tm);
    TAccessDateTime result;
    // tm_sec may be 60 on a leap second, which FromParts would reject, so it is clamped. If
    // FromParts still fails, result keeps its default of day zero at midnight.
    TAccessDateTime::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               std::min(tm.tm_sec, 59), result);
    return result;
}

} // namespace tabulex
