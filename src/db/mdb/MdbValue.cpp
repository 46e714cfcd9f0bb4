/*
 * Decodes raw Jet/ACE value bytes into text or dates. Text is converted to UTF-8, and both
 * UTF-16LE and the compressed form are handled. GUIDs become hex text, and Decimal, calculated
 * Decimal and Currency are printed through AppendScaledDecimal. The ASCII Date/Time Extended form
 * becomes a TDbDateTime. Each function appends to the caller's string and reports short or
 * malformed input by returning false, where it returns a value at all.
 */
#include "db/mdb/MdbValue.h"

#include "platform/Calendar.h"
#include "platform/Utf8.h"

namespace tabulex {

namespace {

// Reads exactly the given number of ASCII digits, most significant first; for example, "042" gives
// 42. Any non-digit fails.
bool ReadAsciiNumber(const std::uint8_t* p, std::size_t digits, std::int64_t& value) {
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

} // namespace

void AppendUtf16Le(std::string& out, const std::uint8_t* data, std::size_t size) {
    const std::size_t units = size / 2;
    // One byte is reserved per unit, which is the size of pure ASCII output; wider characters grow
    // the string further.
    out.reserve(out.size() + units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = MdbU16(data + 2 * i);
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        // A high surrogate followed by a low one makes one code point; for example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = MdbU16(data + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit); // a lone surrogate turns into U+FFFD there
    }
}

void AppendJetText(std::string& out, const std::uint8_t* data, std::size_t size) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xFE) {
        AppendUtf16Le(out, data, size);
        return;
    }
    bool compressed = true;
    std::size_t start = 2;
    // Runs end at each zero byte or at the end (i == size), and the zero itself is dropped. The
    // first run after FF FE is one-byte text, and each later run switches modes.
    for (std::size_t i = 2; i <= size; ++i) {
        if (i < size && data[i] != 0)
            continue;
        if (compressed) {
            // In one-byte mode each byte is its own code point, so bytes above 0x7F become
            // two-byte UTF-8.
            for (std::size_t j = start; j < i; ++j)
                AppendUtf8(out, data[j]);
        } else {
            AppendUtf16Le(out, data + start, i - start);
        }
        compressed = !compressed;
        start = i + 1;
    }
}

void AppendGuidText(std::string& out, const std::uint8_t* p) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Data1, Data2 and Data3 are little-endian numbers; Data4 is a byte string.
    static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    out.push_back('{');
    for (int i = 0; i < 16; ++i) {
        // Dashes before output bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of hex digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        const std::uint8_t b = p[kOrder[i]];
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    out.push_back('}');
}

bool AppendDecimalText(std::string& out, const std::uint8_t* data, std::size_t size, int scale) {
    if (size < 17)
        return false;
    // The words are shifted in most significant first, so the four words fill the 128 bits
    // exactly. The sign byte is data[0].
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = (magnitude << 32) | MdbU32(data + 1 + 4 * word);
    // A scale outside 0 to 38 is printed as scale 0 rather than rejected.
    if (scale < 0 || scale > 38)
        scale = 0;
    AppendScaledDecimal(out, data[0] != 0, magnitude, scale);
    return true;
}

bool AppendCalculatedDecimalText(std::string& out, const std::uint8_t* data, std::size_t size) {
    if (size < 16)
        return false;
    // Byte 2 holds the scale and the top bit of byte 3 holds the sign; bytes 0 and 1 are not read.
    int scale = data[2];
    if (scale > 38)
        scale = 0;
    const unsigned __int128 magnitude =
        (static_cast<unsigned __int128>(MdbU32(data + 4)) << 64) | MdbU64(data + 8);
    AppendScaledDecimal(out, (data[3] & 0x80) != 0, magnitude, scale);
    return true;
}

void AppendCurrencyText(std::string& out, std::int64_t value) {
    const bool negative = value < 0;
    // Negating through __int128 keeps the most negative int64 exact.
    const unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(value)))
                 : static_cast<unsigned __int128>(value);
    // Scale 4 means, for example, that 12345 stands for 1.2345.
    AppendScaledDecimal(out, negative, magnitude, 4);
}

bool DecodeExtendedDateTime(const std::uint8_t* data, std::size_t size, TDbDateTime& out) {
    std::int64_t days = 0;
    std::int64_t ticks = 0;
    // Both numbers have 19 digits, and the colon must sit at byte 19. Bytes from 39 onward are not
    // checked.
    if (size < 39 || data[19] != ':' || !ReadAsciiNumber(data, 19, days) ||
        !ReadAsciiNumber(data + 20, 19, ticks))
        return false;
    // The stored day count starts at 0001-01-01, so adding that date's own day number moves it
    // onto the DaysFromCivil scale.
    static const std::int64_t kDayOne = DaysFromCivil(1, 1, 1);
    return DateTimeFromTicks(days + kDayOne, ticks, out);
}

} // namespace tabulex
