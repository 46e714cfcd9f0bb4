/*
 * Turns the text of a value into the bytes a row stores for a new table's column. Whole numbers,
 * floats, exact decimals, dates, Yes/No values and GUIDs are parsed, checked and written as
 * fixed-size fields, and text becomes UTF-16LE within the column's character limit. Each rejected
 * value goes through BadValue, which throws EDbError naming the value and the column. MdbLongValue
 * lays out Memo and OLE bytes: inline after a 12-byte header, or in rows handed to the caller's
 * putRow, in which case it returns only the header. MdbNewColumnOf describes a column of an
 * existing table the same way, with its quoted default unquoted.
 */
#include "db/mdb/MdbNewTable.h"

#include "db/DbError.h"
#include "db/mdb/MdbPageFile.h"
#include "db/mdb/MdbTable.h"
#include "format/DateTime.h"
#include "platform/Calendar.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tabulex {

namespace {

// Never returns. Callers such as MdbBooleanValue end on it without a return statement of their
// own.
[[noreturn]] void BadValue(const TMdbNewColumn& column, const std::string& text,
                           const std::string& what) {
    throw EDbError("The value \"" + text + "\" is not " + what + " for the column \"" +
                   column.Name + "\".");
}

// A view: values are trimmed on every row, and a copy would cost an allocation for many.
std::string_view Trimmed(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    // The cast to unsigned char keeps isspace defined for bytes above 0x7F, such as UTF-8
    // continuation bytes. For example, "  12 " becomes "12", and an all-blank value becomes empty.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

std::int64_t ParseInteger(const TMdbNewColumn& column, const std::string& text, std::int64_t low,
                          std::int64_t high) {
    const std::string_view t = Trimmed(text);
    std::int64_t value = 0;
    // A leading '+' is skipped by hand because from_chars accepts only '-'. "-5" is still parsed,
    // but "+-5" fails.
    const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    // A number too large for int64 also fails here, because from_chars reports out of range, so it
    // gets the "whole number" message and not the range message.
    if (ec != std::errc() || end != t.data() + t.size() || t.empty())
        BadValue(column, text, "a whole number");
    // For a Byte column, " +300" parses to 300 and fails here as "in the range 0 to 255".
    if (value < low || value > high)
        BadValue(column, text,
                 "in the range " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

double ParseDouble(const TMdbNewColumn& column, const std::string& text) {
    const std::string_view t = Trimmed(text);
    double value = 0;
    const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    // from_chars reads '.' as the decimal point whatever the locale.
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty())
        BadValue(column, text, "a number");
    return value;
}

// An exact decimal: magnitude scaled to `scale` digits after the point, rounded half away
// from zero.
unsigned __int128 ParseScaled(const TMdbNewColumn& column, const std::string& text, int scale,
                              bool& negative) {
    const std::string_view t = Trimmed(text);
    std::size_t i = 0;
    negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    unsigned __int128 value = 0;
    int fraction = -1;
    bool digits = false;
    bool roundUp = false;
    // The 2^100 bound stops the next value * 10 from overflowing 128 bits. It still lets through
    // any magnitude a 38-digit precision or a Currency amount needs.
    constexpr unsigned __int128 kLimit = (static_cast<unsigned __int128>(1) << 100);
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            BadValue(column, text, "a number");
        digits = true;
        // Only the first digit past the scale decides the rounding; later digits are skipped
        // below. With scale 2, "12.345" builds 1234, and the '5' sets roundUp, giving 1235, that
        // is 12.35.
        if (fraction >= 0 && fraction == scale) {
            if (fraction == scale && !roundUp && c >= '5')
                roundUp = true;
            fraction = scale + 1;
            continue;
        }
        if (fraction > scale)
            continue;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > kLimit)
            BadValue(column, text, "a number in range");
        if (fraction >= 0)
            ++fraction;
    }
    if (!digits)
        BadValue(column, text, "a number");
    // Pads the missing fraction digits. With scale 4, "7" gives 70000, and "1.5" gives 15000.
    for (int f = fraction < 0 ? 0 : std::min(fraction, scale); f < scale; ++f)
        value *= 10;
    if (roundUp)
        ++value;
    // "-0" and "-0.0001" at scale 2 come out as zero, so the sign is dropped and no negative zero
    // is stored.
    if (value == 0)
        negative = false;
    return value;
}

int Digits(unsigned __int128 value) {
    // Powers of ten rather than division: 128-bit division is slow, and values stay far
    // below the largest power that fits.
    int n = 0;
    // Counts the powers of ten not above value: 999 gives 3, 1000 gives 4, and 0 gives 0, so zero
    // fits any precision.
    for (unsigned __int128 power = 1; power <= value && n < 38; power *= 10)
        ++n;
    return n;
}

bool ReadNumber(std::string_view t, std::size_t& i, std::size_t maxDigits, int& out) {
    const std::size_t start = i;
    out = 0;
    // Reads at most maxDigits digits and leaves i on the first byte after them. It returns false
    // when no digit is there, as for "-" or an empty rest.
    while (i < t.size() && i - start < maxDigits && std::isdigit(static_cast<unsigned char>(t[i])))
        out = out * 10 + (t[i++] - '0');
    return i > start;
}

void PutGuid(const TMdbNewColumn& column, const std::string& text, std::uint8_t* out) {
    std::string hex;
    // Braces, hyphens and spaces may appear anywhere. Only the count of 32 hex digits is checked,
    // so "{" + 32 digits with no hyphens is accepted.
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex.push_back(c);
        else if (c != '{' && c != '}' && c != '-' && c != ' ')
            BadValue(column, text, "a GUID");
    }
    if (hex.size() != 32)
        BadValue(column, text, "a GUID");
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    // The first three groups are stored little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        out[i] = bytes[order[i]];
}

} // namespace

std::size_t MdbFixedSize(TMdbColumnType type) {
    // Types not listed, such as Text, Memo, Binary, Ole and Bool, get 0.
    switch (type) {
    case TMdbColumnType::Byte:
        return 1;
    case TMdbColumnType::Int:
        return 2;
    case TMdbColumnType::Long:
    case TMdbColumnType::Float:
        return 4;
    case TMdbColumnType::Money:
    case TMdbColumnType::Double:
    case TMdbColumnType::DateTime:
        return 8;
    case TMdbColumnType::Guid:
        return 16;
    case TMdbColumnType::Numeric:
        return 17;
    default:
        return 0;
    }
}

bool MdbIsVariable(TMdbColumnType type) {
    return type == TMdbColumnType::Text || type == TMdbColumnType::Binary || MdbIsLongValue(type);
}

bool MdbIsLongValue(TMdbColumnType type) {
    return type == TMdbColumnType::Memo || type == TMdbColumnType::Ole;
}

bool MdbBooleanValue(const TMdbNewColumn& column, const std::string& text) {
    const std::string_view t = Trimmed(text);
    // "-1" is accepted as true alongside "1".
    if (SameText(t, "True") || SameText(t, "Yes") || SameText(t, "On") || t == "-1" || t == "1")
        return true;
    if (SameText(t, "False") || SameText(t, "No") || SameText(t, "Off") || t == "0")
        return false;
    BadValue(column, text, "a Yes/No value");
}

double MdbDateSerial(const TMdbNewColumn& column, const std::string& text) {
    const std::string_view t = Trimmed(text);
    std::size_t i = 0;
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double fraction = 0;
    // Text without '-' or '/' is read as a time alone, on the default date 1899-12-30, which is
    // day 0.
    const bool hasDate = t.find('-') != std::string::npos || t.find('/') != std::string::npos;
    if (hasDate) {
        if (!ReadNumber(t, i, 4, year) || i >= t.size() || (t[i] != '-' && t[i] != '/') ||
            !ReadNumber(t, ++i, 2, month) || i >= t.size() || (t[i] != '-' && t[i] != '/') ||
            !ReadNumber(t, ++i, 2, day))
            BadValue(column, text, "a date (yyyy-mm-dd hh:nn:ss)");
        while (i < t.size() && (t[i] == ' ' || t[i] == 'T'))
            ++i;
    }
    if (i < t.size()) {
        if (!ReadNumber(t, i, 2, hour) || i >= t.size() || t[i] != ':' ||
            !ReadNumber(t, ++i, 2, minute))
            BadValue(column, text, "a date (yyyy-mm-dd hh:nn:ss)");
        // Seconds are optional: "10:30" is 10:30:00. A fraction after the seconds, as in ".25",
        // adds to them.
        if (i < t.size() && t[i] == ':' && !ReadNumber(t, ++i, 2, second))
            BadValue(column, text, "a date (yyyy-mm-dd hh:nn:ss)");
        if (i < t.size() && t[i] == '.') {
            double scale = 0.1;
            for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
                fraction += (t[i] - '0') * scale;
                scale /= 10;
            }
        }
    }
    if (i != t.size() || year < 100 || !IsValidDate(year, month, day) || hour > 23 || minute > 59 ||
        second > 59)
        BadValue(column, text, "a date (yyyy-mm-dd hh:nn:ss)");
    // Days count from 1899-12-30. For example, 1900-01-01 gives 2.
    const std::int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
    const double time = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    // Before day 0 the time is subtracted, so its magnitude grows with the time of day: 1899-12-29
    // 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

void MdbEncodeFixed(const TMdbNewColumn& column, const std::string& text, std::uint8_t* out) {
    switch (column.Type) {
    case TMdbColumnType::Byte:
        out[0] = static_cast<std::uint8_t>(ParseInteger(column, text, 0, 255));
        break;
    case TMdbColumnType::Int:
        // The value is cast to 32 bits and its low 16 are written, so -1 is stored as two 0xFF
        // bytes in two's complement.
        PutU16(out, static_cast<std::uint32_t>(ParseInteger(column, text, -32768, 32767)));
        break;
    case TMdbColumnType::Long:
        PutU32(out,
               static_cast<std::uint32_t>(ParseInteger(column, text, -2147483648LL, 2147483647LL)));
        break;
    case TMdbColumnType::Float: {
        // The parsed double is narrowed to float. Values beyond float's range are not rejected
        // here.
        const auto value = static_cast<float>(ParseDouble(column, text));
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        PutU32(out, bits);
        break;
    }
    case TMdbColumnType::Double:
        PutDouble(out, ParseDouble(column, text));
        break;
    case TMdbColumnType::DateTime:
        PutDouble(out, MdbDateSerial(column, text));
        break;
    case TMdbColumnType::Money: {
        bool negative = false;
        // Currency keeps four digits after the point, so "-1.5" becomes a magnitude of 15000.
        const unsigned __int128 value = ParseScaled(column, text, 4, negative);
        // The lowest amount has no positive counterpart.
        const auto limit = static_cast<unsigned __int128>(INT64_MAX) + (negative ? 1 : 0);
        if (value > limit)
            BadValue(column, text, "a Currency amount in range");
        const auto magnitude = static_cast<std::uint64_t>(value);
        // Negative amounts are stored in two's complement. A magnitude of 2^63, allowed only when
        // negative, wraps to INT64_MIN.
        PutU64(out, negative ? ~magnitude + 1 : magnitude);
        break;
    }
    case TMdbColumnType::Numeric: {
        bool negative = false;
        const unsigned __int128 value = ParseScaled(column, text, column.Scale, negative);
        // Precision counts every digit of the scaled value. With precision 5 and scale 2, 123.45
        // gives 12345, which has 5 digits and fits, while 1234.5 gives 123450 and is rejected.
        if (Digits(value) > column.Precision)
            BadValue(column, text,
                     "a number that fits precision " + std::to_string(column.Precision) +
                         " and scale " + std::to_string(column.Scale));
        out[0] = negative ? 0x80 : 0x00;
        // The magnitude's most significant 32-bit word is written first, each word through PutU32.
        for (int word = 0; word < 4; ++word)
            PutU32(out + 1 + 4 * word, static_cast<std::uint32_t>(value >> (32 * (3 - word))));
        break;
    }
    case TMdbColumnType::Guid:
        PutGuid(column, text, out);
        break;
    default:
        break;
    }
}

std::string MdbEncodeVariable(const TMdbNewColumn& column, const std::string& text) {
    std::string out;
    MdbAppendVariable(column, text, out);
    return out;
}

void MdbAppendVariable(const TMdbNewColumn& column, std::string_view text, std::string& out) {
    // OLE bytes are appended whatever their size; only Binary is held to the column's Characters
    // in bytes.
    if (column.Type == TMdbColumnType::Binary || column.Type == TMdbColumnType::Ole) {
        if (column.Type == TMdbColumnType::Binary && text.size() > column.Characters)
            BadValue(column, "(" + std::to_string(text.size()) + " bytes)",
                     "within " + std::to_string(column.Characters) + " bytes");
        out.append(text);
        return;
    }
    const std::size_t start = out.size();
    // Reserves two bytes per input byte. No UTF-8 sequence makes more UTF-16 bytes than its own
    // length times two, and the resize below trims the rest.
    out.resize(start + text.size() * 2);
    auto* at = reinterpret_cast<std::uint8_t*>(out.data()) + start;
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
            ++i; // plain ASCII, the common case
        else
            c = NextCodePoint(text, i);
        if (c >= 0x10000) {
            // Four UTF-8 bytes make two UTF-16 units: the room reserved above suffices.
            c -= 0x10000;
            // For example, U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D followed by 0xDE00.
            PutU16(at + 2 * units, 0xD800 + static_cast<std::uint32_t>(c >> 10));
            PutU16(at + 2 * units + 2, 0xDC00 + static_cast<std::uint32_t>(c & 0x3FF));
            units += 2;
        } else {
            PutU16(at + 2 * units, static_cast<std::uint32_t>(c));
            ++units;
        }
    }
    out.resize(start + 2 * units);
    // The limit counts UTF-16 units, so a character above U+FFFF uses two of them. On failure out
    // is cut back to start, leaving it as the caller passed it.
    if (column.Type == TMdbColumnType::Text && units > column.Characters) {
        out.resize(start);
        const std::string shown(text.substr(0, 40));
        throw EDbError("The text \"" + shown + (text.size() > 40 ? "..." : "") +
                       "\" is longer than the " + std::to_string(column.Characters) +
                       " characters of the column \"" + column.Name + "\".");
    }
}

TMdbNewColumn MdbNewColumnOf(const TMdbColumn& column) {
    TMdbNewColumn c;
    c.Name = column.Name;
    c.Type = static_cast<TMdbColumnType>(column.Type);
    // A Length of 0 is taken as 255 characters.
    c.Characters = static_cast<std::uint16_t>(column.Length > 0 ? column.Length : 255);
    c.Precision = static_cast<std::uint8_t>(column.Precision);
    c.Scale = static_cast<std::uint8_t>(column.Scale);
    c.Required = column.Required;
    c.AutoNumber = column.AutoNumber;
    const std::string& stored = column.DefaultValue;
    // A default stored in quotes loses them and has doubled quotes undone: "a""b" (with its outer
    // quotes) becomes a"b. Any other default is kept as stored.
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') {
        for (std::size_t i = 1; i + 1 < stored.size(); ++i) {
            c.DefaultValue += stored[i];
            if (stored[i] == '"' && stored[i + 1] == '"')
                ++i;
        }
    } else {
        c.DefaultValue = stored;
    }
    return c;
}

std::string MdbLongValue(const std::string& bytes, const std::string& table,
                         const std::function<std::uint32_t(const std::string&)>& putRow) {
    constexpr std::size_t kInline = 64;  // longer values go to long-value pages
    constexpr std::size_t kChunk = 4000; // bytes of a long value per long-value row
    std::string header;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // The cap keeps the two top bits of the length free for the 0x80000000 and 0x40000000 flags
    // set below.
    if (bytes.size() > 0x3FFFFFFF)
        throw EDbError("A Memo or OLE value of the table \"" + table +
                       "\" is larger than Access allows.");
    // Inline form: the length with 0x80000000, two zero words, then the bytes themselves.
    if (bytes.size() <= kInline) {
        AppendU32(header, size | 0x80000000u);
        AppendU32(header, 0);
        AppendU32(header, 0);
        return header + bytes;
    }
    // Single-row form: the length with 0x40000000, then the pointer putRow returns for the one row
    // holding all the bytes.
    if (bytes.size() <= kChunk) {
        AppendU32(header, size | 0x40000000u);
        AppendU32(header, putRow(bytes));
        AppendU32(header, 0);
        return header;
    }
    // Written from the end, so that each row knows its successor.
    std::uint32_t next = 0;
    // For 9000 bytes, 3 chunks are written in the order 2, 1, 0: chunk 2 (1000 bytes) with next 0,
    // then chunk 1 pointing at it, then chunk 0. The header, with no flag, points at chunk 0.
    const std::size_t chunks = (bytes.size() + kChunk - 1) / kChunk;
    for (std::size_t c = chunks; c-- > 0;) {
        std::string row;
        AppendU32(row, next);
        row += bytes.substr(c * kChunk, kChunk);
        next = putRow(row);
    }
    AppendU32(header, size);
    AppendU32(header, next);
    AppendU32(header, 0);
    return header;
}

} // namespace tabulex
