/*
 * Converts text between the UTF-8 the program holds and the UTF-16 code units that Excel counts
 * and stores. It also holds the small text rules of workbooks: measuring and cutting by UTF-16
 * units, comparing and cleaning sheet names, naming columns and printing numbers. Every UTF-8 walk
 * goes through NextCodePoint, which yields one code point and moves pos past it, so all these
 * functions agree on where characters begin.
 */
#include "workbook/WorkbookText.h"

#include "platform/Utf8.h"

#include <charconv>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace tabulex {

namespace {

// Excel folds letter case of sheet names beyond ASCII; the C.UTF-8 locale knows the letters.
char32_t FoldCase(char32_t code) {
    // ASCII folds by arithmetic with no locale; only other code points need the locale.
    if (code < 0x80)
        return (code >= 'a' && code <= 'z') ? code - 32 : code;
    // Created once, on first use, and kept for the process; if the locale is missing, non-ASCII
    // letters compare exactly as they are.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0))
        return code;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), utf8));
}

} // namespace

void AppendWorkbookUtf16(std::string_view utf8, std::u16string& out) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = NextCodePoint(utf8, pos);
        // Code points from U+10000 up become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200).
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
}

std::u16string WorkbookUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    AppendWorkbookUtf16(utf8, out);
    return out;
}

std::string WorkbookUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        // A high surrogate pairs only with a low one that directly follows it; the pair is joined
        // and both units are consumed.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A lone surrogate of either kind cannot be written as UTF-8, so it becomes U+FFFD.
            code = kReplacementChar;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::string ValidWorkbookUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        char32_t code = NextCodePoint(utf8, pos);
        // A replacement character decoded from a single byte marks an invalid byte; a real U+FFFD
        // in the input takes three bytes and is copied as it is.
        if (code == kReplacementChar && pos - start == 1)
            AppendUtf8(out, code);
        else
            out.append(utf8.substr(start, pos - start));
    }
    return out;
}

// Counts 2 for each code point from U+10000 up and 1 otherwise, so "a😀" gives 3.
std::size_t WorkbookTextLength(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size())
        units += NextCodePoint(utf8, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::string CutWorkbookText(std::string_view utf8, std::size_t units) {
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        std::size_t width = NextCodePoint(utf8, pos) >= 0x10000 ? 2 : 1;
        // Stops before the first character that would pass the limit: cutting "a😀b" to 2 units
        // keeps "a", because the emoji would need units 2 and 3.
        if (used + width > units)
            return std::string(utf8.substr(0, start));
        used += width;
    }
    return std::string(utf8);
}

bool SameSheetName(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
        if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j)))
            return false;
    // Both sides must run out together, so a name that is a prefix of the other is not the same
    // name.
    return i == a.size() && j == b.size();
}

std::string CleanSheetName(std::string_view name) {
    std::string result(name);
    // Works on bytes: the listed characters are ASCII and every byte of a multi-byte UTF-8
    // character is 0x80 or above, so those bytes pass untouched; the unsigned cast keeps them out
    // of the control-character test.
    for (char& c : result)
        if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']' ||
            static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (!result.empty() && result.front() == '\'')
        result.front() = '_';
    if (!result.empty() && result.back() == '\'')
        result.back() = '_';
    return result;
}

std::string ColumnLetters(int column) {
    std::string letters;
    // Bijective base 26 over column + 1: column 27 gives n = 28, letter B, then n = 1, letter A,
    // so the result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string ShortestNumberText(double value) {
    char text[32];
    // to_chars without a precision gives the shortest round-trip form and does not depend on the
    // locale; 32 bytes hold any double's shortest form.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

} // namespace tabulex
