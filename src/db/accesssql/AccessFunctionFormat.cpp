/*
 * Implements the Access Format function for SQLite and the date and number formatting it relies
 * on. FormatFunction works out once whether the format argument is a text, date or number format,
 * compiles any number format, and keeps the result as SQLite auxdata for the format argument.
 * FormatValue then chooses a path from the value's type and that cache. Text formats go to
 * FormatText and dates to DatePattern through FormatAccessDate. Numbers go to FormatNumber, which
 * picks a section and builds the text with CompilePattern, RoundDecimal and Render. Named formats
 * such as "Long Date" or "Currency" are mapped to patterns first, and separators, names and AM/PM
 * texts are read from FormatSettings on each call.
 */
#include "db/accesssql/AccessFunctionFormat.h"

#include "db/accesssql/AccessFunctionCalendar.h"
#include "db/accesssql/AccessFunctionValue.h"
#include "db/accesssql/AccessSqlFunctionMap.h"
#include "platform/RegionalSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <glib.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tabulex {

namespace {

// Sets bit 0x20 on both sides, which folds ASCII letters; it is only compared against fixed ASCII
// format names and pattern words.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

char Lower(char c) {
    // Folds only ASCII capitals.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Calls found(i) at each position of the format outside "quoted" literals and not escaped by
// a backslash, until it returns true; an unclosed quote ends the search. True when found.
template <typename TFound>
bool FindInPattern(std::string_view f, TFound found) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '"') {
            const std::size_t end = f.find('"', i + 1);
            if (end == std::string_view::npos)
                return false;
            i = end;
        } else if (f[i] == '\\') {
            ++i;
        } else if (found(i)) {
            return true;
        }
    }
    return false;
}

void Pad2(std::string& out, int v) {
    // Writes the last two digits: 2024 gives "24" and 5 gives "05".
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// A number field of a date pattern: one letter writes it as it is, more pad it to two digits.
void PutNumber(std::string& out, int v, int letters) {
    // Day 5 under "d" gives "5" and under "dd" gives "05".
    if (letters == 1)
        out += std::to_string(v);
    else
        Pad2(out, v);
}

// ---- dates ---------------------------------------------------------------------------------

std::string_view NamedDatePattern(std::string_view format, const TFormatSettings& fs) {
    // Long and Short forms follow the regional settings, while the Medium forms are fixed. An
    // unknown name yields an empty view, which callers take to mean "use the format itself".
    if (SameText(format, "Long Date"))
        return fs.LongDateFormat;
    if (SameText(format, "Medium Date"))
        return "dd-mmm-yy";
    if (SameText(format, "Short Date"))
        return fs.ShortDateFormat;
    if (SameText(format, "Long Time"))
        return fs.LongTimeFormat;
    if (SameText(format, "Medium Time"))
        return "hh:nn AM/PM";
    if (SameText(format, "Short Time"))
        return "hh:nn";
    return {};
}

std::string GeneralDate(const TAccessDateTime& d) {
    // A value at midnight shows only its date, and a value on day zero with a time shows only the
    // time. The first test wins, so day zero at midnight shows its date.
    const TFormatSettings& fs = FormatSettings();
    if (d.Seconds == 0 && d.Ticks == 0)
        return FormatAccessDate(d, fs.ShortDateFormat);
    if (d.Days == 0)
        return FormatAccessDate(d, fs.LongTimeFormat);
    return FormatAccessDate(d, fs.ShortDateFormat) + " " + FormatAccessDate(d, fs.LongTimeFormat);
}

bool HasAmPm(std::string_view f) {
    // An AM/PM part anywhere outside literals switches every hour of the pattern to 1..12.
    return FindInPattern(f, [f](std::size_t i) {
        return SameText(f.substr(i, 5), "am/pm") || SameText(f.substr(i, 3), "a/p") ||
               SameText(f.substr(i, 4), "ampm");
    });
}

// Declared ahead because DayPart and TimePart expand regional patterns through it.
void DatePattern(const TAccessDateTime& d, std::string_view f, std::string& out);

//! What the parts of one date pattern share.
struct TDateContext {
    // Both references live only while one DatePattern call runs.
    const TAccessDateTime& Date;
    const TFormatSettings& Settings;
    // The calendar fields are worked out once per pattern, not once per part.
    int Year = 0, Month = 0, Day = 0;
    bool Twelve = false;    //!< an AM/PM part makes hours 1..12
    bool AfterHour = false; //!< m right after h means minutes
};

// Quoted text, an escaped character or a separator: the characters it takes, else 0.
std::size_t AppendLiteral(std::string_view f, std::size_t i, const TFormatSettings& fs,
                          std::string& out) {
    const char c = f[i];
    if (c == '"') {
        const std::size_t end = f.find('"', i + 1);
        // An unclosed quote takes the rest of the pattern as text.
        const std::size_t stop = end == std::string_view::npos ? f.size() : end;
        out.append(f.substr(i + 1, stop - i - 1));
        return stop + 1 - i;
    }
    if (c == '\\') {
        // A backslash at the very end writes nothing but still counts as two characters.
        if (i + 1 < f.size())
            out += f[i + 1];
        return 2;
    }
    if (c == ':' || c == '/') {
        // ':' and '/' become the regional separators, so "dd/mm" may come out as "05.03".
        out += c == ':' ? fs.TimeSeparator : fs.DateSeparator;
        return 1;
    }
    return 0;
}

// AM/PM (case as written), A/P and AMPM (the regional texts): the characters it takes, else 0.
std::size_t AppendAmPm(std::string_view f, std::size_t i, const TDateContext& c, std::string& out) {
    // Only the case of the first letter decides: "AM/PM" writes the regional text as it is, while
    // "am/pm" lowercases it with the UTF-8-aware g_utf8_strdown, whose copy must be released with
    // g_free.
    const bool morning = c.Date.Hour() < 12;
    const std::string& text = morning ? c.Settings.TimeAMString : c.Settings.TimePMString;
    if (SameText(f.substr(i, 5), "am/pm")) {
        if (f[i] == 'A') {
            out += text;
        } else {
            gchar* lower = g_utf8_strdown(text.c_str(), -1);
            out += lower;
            g_free(lower);
        }
        return 5;
    }
    if (SameText(f.substr(i, 3), "a/p")) {
        // A/P writes a single letter in the case of the pattern's first letter.
        const char letter = morning ? 'a' : 'p';
        out += f[i] == 'A' ? static_cast<char>(letter - 32) : letter;
        return 3;
    }
    if (SameText(f.substr(i, 4), "ampm")) {
        out += text;
        return 4;
    }
    return 0;
}

// One writer per pattern letter; each gets the run of that letter ("dddd").
using TDatePartWriter = void (*)(const TDateContext&, std::string_view run, std::string& out);

void GeneralPart(const TDateContext& c, std::string_view, std::string& out) {
    out += GeneralDate(c.Date);
}

// d and dd write the day number, ddd and dddd the short or long weekday name, ddddd the regional
// short date and longer runs the long date. For a Tuesday, WeekdaySunday is 3, so ddd uses
// ShortDayNames[2].
void DayPart(const TDateContext& c, std::string_view run, std::string& out) {
    const int n = static_cast<int>(run.size());
    const TFormatSettings& fs = c.Settings;
    if (n <= 2)
        PutNumber(out, c.Day, n);
    else if (n <= 4)
        out += (n == 3 ? fs.ShortDayNames : fs.LongDayNames)[c.Date.WeekdaySunday() - 1];
    else
        DatePattern(c.Date, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, out);
}

void WeekPart(const TDateContext& c, std::string_view run, std::string& out) {
    // w writes the weekday with Sunday as 1. Longer runs write the week of the year, counting from
    // Sunday with the week of January 1 as week 1.
    out += std::to_string(run.size() == 1 ? c.Date.WeekdaySunday()
                                          : AccessDatePart(TDateInterval::Week, c.Date, 1, 1));
}

void MonthPart(const TDateContext& c, std::string_view run, std::string& out) {
    const int n = static_cast<int>(run.size());
    // One or two m's right after an hour part mean minutes. Three or more always write a month
    // name, even after an hour.
    if (n <= 2)
        PutNumber(out, c.AfterHour ? c.Date.Minute() : c.Month, n);
    else
        out += (n == 3 ? c.Settings.ShortMonthNames : c.Settings.LongMonthNames)[c.Month - 1];
}

void QuarterPart(const TDateContext& c, std::string_view, std::string& out) {
    // Months 1..3 give quarter 1 and months 10..12 give quarter 4.
    out += std::to_string((c.Month - 1) / 3 + 1);
}

void YearPart(const TDateContext& c, std::string_view run, std::string& out) {
    const std::size_t n = run.size();
    // Four or more y's write the year as four digits, yy writes the last two, and y writes the day
    // of the year. yyy writes both, so 2024-02-01 gives "24" then "32".
    if (n >= 4) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04d", c.Year);
        out += buf;
        return;
    }
    if (n >= 2)
        Pad2(out, c.Year % 100);
    if (n != 2) // y and yyy: the day of the year
        out += std::to_string(AccessDatePart(TDateInterval::DayOfYear, c.Date, 1, 1));
}

void HourPart(const TDateContext& c, std::string_view run, std::string& out) {
    int h = c.Date.Hour();
    // In 12-hour mode hour 0 becomes 12 and hour 13 becomes 1.
    if (c.Twelve)
        h = h % 12 == 0 ? 12 : h % 12;
    PutNumber(out, h, static_cast<int>(run.size()));
}

void MinutePart(const TDateContext& c, std::string_view run, std::string& out) {
    PutNumber(out, c.Date.Minute(), static_cast<int>(run.size()));
}

void SecondPart(const TDateContext& c, std::string_view run, std::string& out) {
    PutNumber(out, c.Date.Second(), static_cast<int>(run.size()));
}

void TimePart(const TDateContext& c, std::string_view run, std::string& out) {
    // Only ttttt has a meaning, the regional long time; other runs of t are copied as they stand.
    if (run.size() == 5)
        DatePattern(c.Date, c.Settings.LongTimeFormat, out);
    else
        out.append(run);
}

void MillisecondPart(const TDateContext& c, std::string_view, std::string& out) {
    // Ticks are tenths of a microsecond, so dividing by 10000 gives milliseconds: 1234567 ticks
    // give "123". Any run of z writes three digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", c.Date.Ticks / 10000);
    out += buf;
}

// Looked up by the lowercased letter; a letter with no entry is copied unchanged.
constexpr std::pair<char, TDatePartWriter> kDateParts[] = {
    {'c', GeneralPart}, {'d', DayPart},  {'w', WeekPart},        {'m', MonthPart},
    {'q', QuarterPart}, {'y', YearPart}, {'h', HourPart},        {'n', MinutePart},
    {'s', SecondPart},  {'t', TimePart}, {'z', MillisecondPart},
};

void AppendDatePart(const TDateContext& c, char letter, std::string_view run, std::string& out) {
    for (const auto& [partLetter, write] : kDateParts)
        if (partLetter == letter)
            return write(c, run, out);
    out.append(run);
}

// At each position a literal is tried first, so a quoted "am/pm" stays text, then an AM/PM part,
// then a run of one letter in any case, so "Dd" is a run of two.
void DatePattern(const TAccessDateTime& d, std::string_view f, std::string& out) {
    TDateContext c{d, FormatSettings()};
    c.Twelve = HasAmPm(f);
    d.Parts(c.Year, c.Month, c.Day);
    for (std::size_t i = 0; i < f.size();) {
        std::size_t used = AppendLiteral(f, i, c.Settings, out);
        if (!used)
            used = AppendAmPm(f, i, c, out);
        if (used) {
            i += used;
            continue;
        }
        const char letter = Lower(f[i]);
        std::size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == letter)
            ++run;
        AppendDatePart(c, letter, f.substr(i, run), out);
        const bool separator = letter == ' ' || letter == '.' || letter == '-';
        // Literals and AM/PM parts continue before this line, so ':' keeps AfterHour and "hh:mm"
        // writes minutes. Spaces, dots and dashes carry it too, and any other run clears it.
        c.AfterHour = letter == 'h' || (c.AfterHour && separator);
        i += run;
    }
}

// ---- numbers -------------------------------------------------------------------------------

std::string_view NamedNumberPattern(std::string_view format) {
    // Currency uses '$' literally; the second section is what puts negatives in parentheses.
    if (SameText(format, "Currency"))
        return "$#,##0.00;($#,##0.00)";
    if (SameText(format, "Fixed"))
        return "0.00";
    if (SameText(format, "Standard"))
        return "#,##0.00";
    if (SameText(format, "Percent"))
        return "0.00%";
    if (SameText(format, "Scientific"))
        return "0.00E+00";
    return {};
}

std::vector<std::string_view> Sections(std::string_view f) {
    // Splits at ';' outside quotes and escapes, so "0;(0)" gives "0" and "(0)". There is always at
    // least one section, possibly empty.
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    FindInPattern(f, [&](std::size_t i) {
        if (f[i] == ';') {
            sections.push_back(f.substr(start, i - start));
            start = i + 1;
        }
        return false;
    });
    sections.push_back(f.substr(start));
    return sections;
}

struct TNumberItem {
    enum TKind { Zero, Hash, Dot, Percent, Exponent, Literal } Kind;
    std::string Text; // literal text, or "+"/"-" and the 'E' case for Exponent
    // InExponent and InFraction record where a placeholder sits, which is what Render uses to
    // choose its digit.
    bool InExponent = false;
    bool InFraction = false;
};

struct TNumberPattern {
    std::vector<TNumberItem> Items;
    // Percent counts '%' signs, each of which scales the value by 100.
    int IntPlaces = 0, FracPlaces = 0, ExpPlaces = 0, Percent = 0;
    int MinIntDigits = 0;       // from the leftmost integer '0' place to the right
    std::string FractionHashes; // per fraction place: '#' optional, '0' required
    bool Grouping = false, Scientific = false;
};

// A ',' before the point only sets Grouping and is dropped, so "#,##0" has four integer places. A
// second '.' becomes a literal, and 'E' starts an exponent only when a sign follows it.
TNumberPattern CompilePattern(std::string_view f) {
    TNumberPattern p;
    bool fraction = false, exponent = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        TNumberItem item{TNumberItem::Literal, {}, exponent, fraction};
        if (c == '0' || c == '#') {
            item.Kind = c == '0' ? TNumberItem::Zero : TNumberItem::Hash;
            if (exponent)
                ++p.ExpPlaces;
            else if (fraction)
                ++p.FracPlaces;
            else
                ++p.IntPlaces;
        } else if (c == '.' && !fraction && !exponent) {
            item.Kind = TNumberItem::Dot;
            fraction = true;
        } else if (c == ',' && !fraction && !exponent) {
            p.Grouping = true;
            continue;
        } else if (c == '%') {
            item.Kind = TNumberItem::Percent;
            ++p.Percent;
        } else if ((c == 'E' || c == 'e') && i + 1 < f.size() &&
                   (f[i + 1] == '+' || f[i + 1] == '-') && !exponent) {
            item.Kind = TNumberItem::Exponent;
            item.Text = std::string(1, c) + f[i + 1];
            exponent = true;
            p.Scientific = true;
            ++i;
        } else if (c == '"') {
            // An unclosed quote takes the rest of the section as one literal.
            const std::size_t end = f.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? f.size() : end;
            item.Text = std::string(f.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '\\') {
            if (i + 1 < f.size())
                item.Text = std::string(1, f[++i]);
        } else {
            item.Text = std::string(1, c);
        }
        p.Items.push_back(std::move(item));
    }
    // A second pass counts MinIntDigits from the leftmost integer '0' to the end: "#,#00.0#" has
    // integer places # # 0 0, so MinIntDigits is 2, and FractionHashes is "0#".
    int place = 0;
    for (const TNumberItem& item : p.Items) {
        if (item.Kind != TNumberItem::Zero && item.Kind != TNumberItem::Hash)
            continue;
        if (item.InFraction && !item.InExponent) {
            p.FractionHashes += item.Kind == TNumberItem::Hash ? '#' : '0';
        } else if (!item.InFraction && !item.InExponent) {
            if (item.Kind == TNumberItem::Zero && p.MinIntDigits == 0)
                p.MinIntDigits = p.IntPlaces - place;
            ++place;
        }
    }
    return p;
}

// Splits |value| rounded half away from zero at decimals into integer and fraction digits,
// after first taking the 15 significant digits a Double holds.
void RoundDecimal(double value, int decimals, std::string& intPart, std::string& fracPart) {
    // to_chars gives "d.dddddddddddddde±XX", 15 significant digits. The mantissa digits are taken
    // and point is set to the exponent plus one: 1234.5 gives digits "123450000000000" and point
    // 4.
    char buf[40];
    // to_chars writes what printf("%.14e") would, several times faster.
    const auto written = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                       std::chars_format::scientific, 14);
    *written.ptr = '\0';
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    int point = std::atoi(buf + 17) + 1;
    // Values below 0.1 get leading zeros, e.g. 0.00123 has point -2 and becomes "00123…" with
    // point 0.
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    // Values above 15 digits are padded with zeros up to the point, e.g. 1e20 has point 21.
    if (point > static_cast<int>(digits.size()))
        digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    // The value is already absolute, so rounding up on a '5' rounds half away from zero. A carry
    // runs through 9s: 9.995 at two decimals gives "999", then "000" with a new leading "1", so
    // point becomes 2, the integer part "10" and the fraction "00".
    const std::size_t keep = static_cast<std::size_t>(point + decimals);
    if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = static_cast<int>(keep) - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(0, "1");
                ++point;
            }
        }
    } else {
        digits.append(keep - digits.size(), '0');
    }
    intPart = digits.substr(0, static_cast<std::size_t>(point));
    // Leading zeros are stripped and 0.5 yields an empty integer part; Render restores the zeros
    // the pattern demands.
    const std::size_t nonZero = intPart.find_first_not_of('0');
    intPart = nonZero == std::string::npos ? "" : intPart.substr(nonZero);
    fracPart = digits.substr(static_cast<std::size_t>(point), static_cast<std::size_t>(decimals));
}

std::string Group(const std::string& digits, const std::string& separator) {
    // Inserts the separator every three digits counted from the right: "1234567" gives
    // "1,234,567".
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// Writes the digits into the placeholders of the pattern.
std::string Render(const TNumberPattern& p, const std::string& intDigits,
                   const std::string& fracDigits, int exponent, bool showMinus) {
    // Settings are read once per render for the decimal and thousands separators.
    const TFormatSettings& fs = FormatSettings();
    // Trailing '#' places of the fraction drop trailing zeros.
    std::string frac = fracDigits;
    // Only places marked '#' drop zeros: FractionHashes "0#" turns frac "50" into "5" and stops at
    // the required place.
    while (!frac.empty() && frac.size() <= p.FractionHashes.size() &&
           p.FractionHashes[frac.size() - 1] == '#' && frac.back() == '0')
        frac.pop_back();
    std::string expDigits = std::to_string(std::abs(exponent));
    // The exponent is padded to the number of exponent places: 5 under "E+00" gives "05".
    if (static_cast<int>(expDigits.size()) < p.ExpPlaces)
        expDigits.insert(0, static_cast<std::size_t>(p.ExpPlaces) - expDigits.size(), '0');

    // The minus sign goes before everything, literals included.
    std::string out = showMinus ? "-" : "";
    int intIndex = 0, fracIndex = 0, expIndex = 0;
    const int minInt = p.MinIntDigits;
    std::string whole = intDigits;
    // Zeros are added up to MinIntDigits, so 0.5 under "0.00" still shows "0".
    if (static_cast<int>(whole.size()) < minInt)
        whole.insert(0, static_cast<std::size_t>(minInt) - whole.size(), '0');
    for (const TNumberItem& item : p.Items) {
        switch (item.Kind) {
        case TNumberItem::Literal:
            out += item.Text;
            break;
        case TNumberItem::Percent:
            out += '%';
            break;
        case TNumberItem::Dot:
            out += fs.DecimalSeparator;
            break;
        case TNumberItem::Exponent:
            // A negative exponent always shows '-', but '+' is shown only when the pattern wrote
            // "E+".
            out += item.Text[0];
            if (exponent < 0)
                out += '-';
            else if (item.Text[1] == '+')
                out += '+';
            break;
        case TNumberItem::Zero:
        case TNumberItem::Hash:
            if (item.InExponent) {
                // The first exponent place writes all exponent digits; later ones write nothing.
                if (expIndex++ == 0)
                    out += expDigits;
            } else if (item.InFraction) {
                // Fraction places beyond the trimmed digits write nothing, so dropped zeros leave
                // no trace.
                if (fracIndex < static_cast<int>(frac.size()))
                    out += frac[static_cast<std::size_t>(fracIndex)];
                ++fracIndex;
            } else {
                // Each integer place takes its digit from the right; the first takes the rest.
                const int fromRight = p.IntPlaces - 1 - intIndex;
                const int size = static_cast<int>(whole.size());
                // With grouping, the first integer place writes every digit with separators and
                // the other places write nothing. Without it, "#0" and "123" give "12" at the
                // first place and "3" at the second.
                if (p.Grouping) {
                    if (intIndex == 0)
                        out += Group(whole, fs.ThousandSeparator);
                } else if (intIndex == 0) {
                    if (size > fromRight)
                        out += whole.substr(0, static_cast<std::size_t>(size - fromRight));
                } else if (fromRight < size) {
                    out += whole[static_cast<std::size_t>(size - 1 - fromRight)];
                }
                ++intIndex;
            }
            break;
        }
    }
    return out;
}

std::string NumberSection(double value, const TNumberPattern& p, bool showMinus) {
    // Each '%' scales by 100, so 0.25 under "0%" gives 25.
    for (int i = 0; i < p.Percent; ++i)
        value *= 100;
    // A section with no placeholders writes only its literals, never a minus sign.
    if (p.IntPlaces == 0 && p.FracPlaces == 0 && !p.Scientific) // only literals
        return Render(p, "", "", 0, false);
    std::string intDigits, fracDigits;
    int exponent = 0;
    if (p.Scientific) {
        const int intPlaces = std::max(1, p.IntPlaces);
        if (value != 0) {
            // The exponent leaves IntPlaces digits before the point, e.g. 12345 under "0.00E+00"
            // gives 1.23E+04.
            exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)))) - (intPlaces - 1);
            RoundDecimal(value / std::pow(10.0, exponent), p.FracPlaces, intDigits, fracDigits);
            // Rounding can add an integer digit: 9.999 under "0.00E+00" rounds to "10.00", so the
            // exponent is raised and 0.9999 re-rounded gives "1.00E+01".
            if (static_cast<int>(intDigits.size()) > intPlaces) {
                ++exponent;
                RoundDecimal(value / std::pow(10.0, exponent), p.FracPlaces, intDigits, fracDigits);
            }
        } else {
            fracDigits.assign(static_cast<std::size_t>(p.FracPlaces), '0');
        }
    } else {
        RoundDecimal(value, p.FracPlaces, intDigits, fracDigits);
    }
    // A value that rounds to all zeros loses its sign, so -0.001 under "0.00" gives "0.00".
    const bool zero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    return Render(p, intDigits, fracDigits, exponent, showMinus && !zero);
}

// A number format compiled once per statement.
struct TNumberFormat {
    enum TKind { Pattern, General, YesNo, TrueFalse, OnOff } Kind = Pattern;
    // Stays empty for the keyword kinds, which need no pattern.
    std::vector<TNumberPattern> Sections;
};

TNumberFormat CompileNumberFormat(std::string_view format) {
    TNumberFormat f;
    // The keyword formats match their names in any case; any other format is treated as a pattern.
    if (SameText(format, "General Number"))
        f.Kind = TNumberFormat::General;
    else if (SameText(format, "Yes/No"))
        f.Kind = TNumberFormat::YesNo;
    else if (SameText(format, "True/False"))
        f.Kind = TNumberFormat::TrueFalse;
    else if (SameText(format, "On/Off"))
        f.Kind = TNumberFormat::OnOff;
    if (f.Kind != TNumberFormat::Pattern)
        return f;
    const std::string_view named = NamedNumberPattern(format);
    // A named format is replaced by its pattern before sections are split.
    for (std::string_view section : Sections(named.empty() ? format : named))
        f.Sections.push_back(CompilePattern(section));
    return f;
}

std::string FormatNumber(double value, const TNumberFormat& f) {
    switch (f.Kind) {
    // Only the first '.' of AccessNumberText becomes the regional decimal separator.
    case TNumberFormat::General: {
        std::string text = AccessNumberText(value);
        const std::size_t dot = text.find('.');
        if (dot != std::string::npos)
            text.replace(dot, 1, FormatSettings().DecimalSeparator);
        return text;
    }
    case TNumberFormat::YesNo:
        return value != 0 ? "Yes" : "No";
    case TNumberFormat::TrueFalse:
        return value != 0 ? "True" : "False";
    case TNumberFormat::OnOff:
        return value != 0 ? "On" : "Off";
    case TNumberFormat::Pattern:
        break;
    }
    const auto& sections = f.Sections;
    // A negative value uses a non-empty second section with its absolute value and no minus, so -5
    // under "0.0;(0.0)" gives "(5.0)". Zero uses a non-empty third section. Everything else uses
    // the first section, which Sections always supplies, with a minus for negatives.
    if (value < 0 && sections.size() >= 2 && !sections[1].Items.empty())
        return NumberSection(-value, sections[1], false);
    if (value == 0 && sections.size() >= 3 && !sections[2].Items.empty())
        return NumberSection(value, sections[2], false);
    return NumberSection(value, sections[0], value < 0);
}

// ---- text ----------------------------------------------------------------------------------

std::string FormatText(std::string_view text, std::string_view f) {
    // '>' uppercases and '<' lowercases the whole value with the UTF-8-aware GLib calls, and '>'
    // wins when both appear. The format is scanned before any placeholder is filled.
    std::string value(text);
    int places = 0;
    bool upper = false, lower = false;
    for (char c : f) {
        if (c == '@' || c == '&')
            ++places;
        upper = upper || c == '>';
        lower = lower || c == '<';
    }
    if (upper || lower) {
        gchar* changed =
            upper ? g_utf8_strup(value.c_str(), -1) : g_utf8_strdown(value.c_str(), -1);
        value = changed;
        g_free(changed);
    }
    if (places == 0)
        return value;
    // Lengths and offsets count UTF-8 characters, so a multibyte character is never split.
    const glong length = g_utf8_strlen(value.c_str(), -1);
    std::string out;
    int placeIndex = 0;
    for (char c : f) {
        if (c != '@' && c != '&') {
            // Any other format character is copied, except the marks '<', '>' and '!', which write
            // nothing.
            if (c != '<' && c != '>' && c != '!')
                out += c;
            continue;
        }
        // Characters fill the places from the right; the first place takes any surplus.
        const glong fromRight = places - 1 - placeIndex++;
        // Characters fill places from the right and the first place takes the surplus: "abcd"
        // under "@@" gives "abc" then "d", and "ab" under "@@@" gives " ab". An unfilled '@'
        // writes a space and an unfilled '&' writes nothing.
        if (placeIndex == 1) {
            const glong surplus = length - fromRight;
            if (surplus > 0)
                out.append(value.c_str(),
                           static_cast<std::size_t>(
                               g_utf8_offset_to_pointer(value.c_str(), surplus) - value.c_str()));
            else if (c == '@')
                out += ' ';
        } else if (fromRight < length) {
            const char* p = g_utf8_offset_to_pointer(value.c_str(), length - 1 - fromRight);
            out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
        } else if (c == '@') {
            out += ' ';
        }
    }
    return out;
}

// A format of text placeholders (@ &) or case marks (< >) without digit placeholders.
bool IsTextFormat(std::string_view f) {
    bool text = false;
    // The search stops at the first '0' or '#' outside literals, and any such digit place means
    // the format is not a text format.
    const bool digits = FindInPattern(f, [&](std::size_t i) {
        text = text || f[i] == '@' || f[i] == '&' || f[i] == '<' || f[i] == '>';
        return f[i] == '0' || f[i] == '#';
    });
    return text && !digits;
}

bool IsNumberFormat(std::string_view f) {
    // Named number formats, the keyword formats, or any '0', '#' or '%' outside literals count as
    // number formats.
    if (!NamedNumberPattern(f).empty() || SameText(f, "General Number") || SameText(f, "Yes/No") ||
        SameText(f, "True/False") || SameText(f, "On/Off"))
        return true;
    return FindInPattern(f,
                         [f](std::size_t i) { return f[i] == '0' || f[i] == '#' || f[i] == '%'; });
}

// What a format argument is, worked out once per statement for a constant format.
struct TFormatCache {
    // Text and Date decide the path in FormatValue; NumberFormat is compiled only when a number
    // may be written.
    bool Text = false, Date = false, Number = false;
    TNumberFormat NumberFormat;
};

void DeleteFormatCache(void* p) {
    // SQLite calls this when it drops the auxdata, which frees the cache.
    delete static_cast<TFormatCache*>(p);
}

// The text of Format(value, format); false with error set when the value does not fit.
bool FormatValue(sqlite3_value* value, std::string_view text, std::string_view format,
                 const TFormatCache& f, std::string& out) {
    const int type = sqlite3_value_type(value);
    TAccessDateTime date;
    TAccessNumber number;
    // Order matters here. A text format takes any value. Canonical date text is next, and a pure
    // number format writes its serial. Then come numbers, which a date format reads as serials and
    // fails outside years 100..9999. Date values come last, and anything else falls back to
    // FormatText.
    if (f.Text) {
        out = FormatText(text, format);
    } else if (type == SQLITE_TEXT && ParseCanonicalDateTime(text, date)) {
        out = f.Number && !f.Date ? FormatNumber(date.ToSerial(), f.NumberFormat)
                                  : FormatAccessDate(date, format);
    } else if (ReadAccessNumber(value, number) == TAccessRead::Ok) {
        if (!f.Date) {
            out = FormatNumber(number.AsDouble(), f.NumberFormat);
        } else if (TAccessDateTime::FromSerial(number.AsDouble(), date)) {
            out = FormatAccessDate(date, format);
        } else {
            return false;
        }
    } else if (f.Date && ReadAccessDate(value, date) == TAccessRead::Ok) {
        out = FormatAccessDate(date, format);
    } else {
        out = FormatText(text, format);
    }
    return true;
}

void FormatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    // A NULL value gives NULL whatever the format.
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    TAccessText formatText;
    TAccessText text;
    // With no format, or an empty one, canonical date text is shown as General Date and any other
    // value as its text.
    if (argc < 2 || !formatText.Read(argv[1]) || formatText.View().empty()) {
        text.Read(argv[0]);
        TAccessDateTime date;
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && ParseCanonicalDateTime(text.View(), date))
            return ResultText(ctx, GeneralDate(date));
        return ResultText(ctx, text.View());
    }
    const std::string_view format = formatText.View();
    // Slot 1 is the format argument. SQLite may discard the auxdata at any time, so the cache is
    // rebuilt whenever it is missing.
    auto* cache = static_cast<TFormatCache*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<TFormatCache> local;
    if (!cache) {
        local = std::make_unique<TFormatCache>();
        local->Text = IsTextFormat(format);
        local->Date = IsAccessDateFormat(format);
        local->Number = IsNumberFormat(format);
        // Pure text formats and date-only formats never need the compiled number format.
        if (!local->Text && !(local->Date && !local->Number))
            local->NumberFormat = CompileNumberFormat(format);
        cache = local.get();
    }
    // Numbers are written by the format itself; their text is needed only by text formats.
    if (cache->Text || (type != SQLITE_INTEGER && type != SQLITE_FLOAT))
        text.Read(argv[0]);
    std::string out;
    if (FormatValue(argv[0], text.View(), format, *cache, out))
        ResultText(ctx, out);
    else
        ResultTypeMismatch(ctx, "Format", argv[0]);
    // Ownership passes to SQLite only after the cache has been used, because SQLite may run
    // DeleteFormatCache before sqlite3_set_auxdata returns.
    if (local)
        sqlite3_set_auxdata(ctx, 1, local.release(), DeleteFormatCache);
}

} // namespace

std::string FormatAccessDate(const TAccessDateTime& date, std::string_view format) {
    // "General Date" is checked before the named patterns; anything that is neither is used as a
    // pattern itself.
    if (SameText(format, "General Date"))
        return GeneralDate(date);
    const std::string_view named = NamedDatePattern(format, FormatSettings());
    std::string out;
    DatePattern(date, named.empty() ? format : named, out);
    return out;
}

std::string FormatAccessNumber(double value, std::string_view format) {
    // Compiles the format on every call, unlike FormatFunction, which caches it.
    return FormatNumber(value, CompileNumberFormat(format));
}

bool IsAccessDateFormat(std::string_view f) {
    if (SameText(f, "General Date") || !NamedDatePattern(f, FormatSettings()).empty())
        return true;
    // Number formats win, so a format holding both '0' and 'd' is not a date format. After that,
    // any date letter outside literals counts, e.g. "dd/mm".
    if (IsNumberFormat(f))
        return false;
    return FindInPattern(f, [f](std::size_t i) {
        const char c = Lower(f[i]);
        return c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's' || c == 'w' ||
               c == 'q' || c == 'c' || c == 't';
    });
}

std::span<const TAccessSqlFunction> AccessFormatFunctions() {
    using F = TAccessSqlFunction;
    // The static array keeps the returned span valid for the life of the program.
    static const TAccessSqlFunction rows[] = {
        F{"Format", "access_format", F::Scalar, 1, 2, FormatFunction},
    };
    return rows;
}

} // namespace tabulex
