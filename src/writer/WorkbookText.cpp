/*
 * Converts text between the program's UTF-8 and the UTF-16 that workbooks use, measures and cuts
 * it in UTF-16 units, compares and cleans sheet names, and formats column letters and numbers.
 * DecodeUtf8 is the shared step. Every UTF-8 walk here decodes one character at a time. A
 * malformed byte becomes U+FFFD and advances by one byte, so lengths, cuts and conversions all
 * count the same way.
 */
#include "writer/WorkbookText.h"

#include <charconv>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace tabulex {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

//! Decodes one character at text[pos]; advances pos by its length (1 for an invalid byte).
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // The lead byte sets the length: 0xC0–0xDF gives two, 0xE0–0xEF three, 0xF0 and up four. A
    // stray continuation byte (0x80–0xBF) gives 0. Leads above 0xF4 could only start values beyond
    // U+10FFFF.
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    // Keeps the payload bits of the lead. For length 3, 0x7F >> 3 = 0x0F, so lead 0xE2 contributes
    // 0x2.
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 80 decodes to
    // 0, which is below the two-byte minimum 0x80.
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return code;
}

// Expects a value no greater than U+10FFFF; the callers pass decoded characters or U+FFFD.
void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Excel folds letter case of sheet names beyond ASCII; the C.UTF-8 locale knows the letters.
char32_t FoldCase(char32_t code) {
    // ASCII is upper-cased by hand, without the locale.
    if (code < 0x80)
        return (code >= 'a' && code <= 'z') ? code - 32 : code;
    // The locale is created once and kept for the process; without C.UTF-8, non-ASCII characters
    // compare exactly.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0))
        return code;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), utf8));
}

} // namespace

void AppendWorkbookUtf16(std::string_view utf8, std::u16string& out) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = DecodeUtf8(utf8, pos);
        // Example: U+1F600 − 0x10000 = 0xF600, which gives the units 0xD800 + 0x3D = 0xD83D and
        // 0xDC00 + 0x200 = 0xDE00.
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
    // UTF-16 never needs more units than the UTF-8 has bytes, so the byte count is enough.
    out.reserve(utf8.size());
    AppendWorkbookUtf16(utf8, out);
    return out;
}

std::string WorkbookUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        // Only a high surrogate followed by a low one combines; a lone surrogate of either kind
        // becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        AppendUtf8(code, out);
    }
    return out;
}

std::string ValidWorkbookUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        char32_t code = DecodeUtf8(utf8, pos);
        // A one-byte U+FFFD result marks an invalid byte. A genuine U+FFFD in the input (EF BF BD)
        // spans three bytes and is copied unchanged, like every other valid sequence.
        if (code == kReplacement && pos - start == 1)
            AppendUtf8(code, out);
        else
            out.append(utf8.substr(start, pos - start));
    }
    return out;
}

std::size_t WorkbookTextLength(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size())
        units += DecodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::string CutWorkbookText(std::string_view utf8, std::size_t units) {
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        std::size_t width = DecodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
        // The cut falls before the first character that would not fit whole, so a surrogate pair
        // is never split. Example: "a😀b" with units 3 uses 1, then 2, and 'b' would make 4, so the
        // result is "a😀".
        if (used + width > units)
            return std::string(utf8.substr(0, start));
        used += width;
    }
    return std::string(utf8);
}

bool SameSheetName(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // Each side is decoded with its own index, so characters of different byte lengths can compare
    // equal after folding; both texts must run out together.
    while (i < a.size() && j < b.size())
        if (FoldCase(DecodeUtf8(a, i)) != FoldCase(DecodeUtf8(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

std::string CleanSheetName(std::string_view name) {
    std::string result(name);
    // Works byte by byte. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so only the
    // ASCII characters listed and control bytes change.
    for (char& c : result)
        if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']' ||
            static_cast<unsigned char>(c) < 0x20)
            c = '_';
    // Only the first and last apostrophes are replaced; inner ones stay.
    if (!result.empty() && result.front() == '\'')
        result.front() = '_';
    if (!result.empty() && result.back() == '\'')
        result.back() = '_';
    return result;
}

std::string ColumnLetters(int column) {
    std::string letters;
    // Bijective base 26. Column 25 gives n = 26, so 'Z'. Column 26 gives n = 27, so 'A', then n =
    // 1 gives 'A' again, making "AA".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string ShortestNumberText(double value) {
    char text[32];
    // to_chars without a format writes the shortest text that reads back as the same double.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

} // namespace tabulex
