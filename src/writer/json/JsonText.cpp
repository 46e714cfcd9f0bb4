/*
 * Builds pieces of JSON text. TJsonEscaper writes string literals, copying runs of plain ASCII at
 * once and handling each escaped byte or non-ASCII character singly. The free functions check
 * reader texts and turn them into JSON numbers or Booleans; they return nothing when the text is
 * neither, so callers can write it as a string instead.
 */
#include "writer/json/JsonText.h"

#include "platform/Strings.h"
#include "platform/Utf8.h"

#include <cstdio>

namespace tabulex {

namespace {

void AppendUnit(unsigned unit, std::string& out) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", unit);
    out.append(text, 6);
}

bool NeedsEscape(unsigned char b) {
    // Every byte from 0x80 up takes the slow path, so multi-byte characters are decoded and
    // checked against the code page.
    return b < 0x20 || b == '"' || b == '\\' || b >= 0x80;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void TJsonEscaper::AppendOther(char32_t cp, std::string& out) {
    if (FFit.Holds(cp)) {
        AppendUtf8(out, cp);
    } else if (cp >= 0x10000) {
        // U+1F600 gives 0xF600, then the high unit 0xD83D and the low unit 0xDE00.
        cp -= 0x10000;
        AppendUnit(0xD800 + (cp >> 10), out);
        AppendUnit(0xDC00 + (cp & 0x3FF), out);
    } else {
        AppendUnit(cp, out);
    }
}

void TJsonEscaper::AppendString(std::string_view value, std::string& out) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < value.size()) {
        std::size_t run = i;
        // Bytes that need no escape are gathered and appended in one call.
        while (i < value.size() && !NeedsEscape(static_cast<unsigned char>(value[i])))
            ++i;
        out.append(value.data() + run, i - run);
        if (i == value.size())
            break;
        auto b = static_cast<unsigned char>(value[i]);
        if (b >= 0x80) {
            // NextCodePoint must move i past the whole sequence, because the loop continues
            // without advancing it.
            AppendOther(NextCodePoint(value, i), out);
            continue;
        }
        ++i;
        switch (b) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            AppendUnit(b, out);
            break;
        }
    }
    out.push_back('"');
}

bool IsJsonNumber(std::string_view text) {
    std::size_t i = 0, n = text.size();
    if (i < n && text[i] == '-')
        ++i;
    if (i == n || !IsDigit(text[i]))
        return false;
    // A leading zero ends the integer part, so "01" stops at "1" and fails the final test.
    if (text[i] == '0')
        ++i;
    else
        while (i < n && IsDigit(text[i]))
            ++i;
    if (i < n && text[i] == '.') {
        // A "." must be followed by a digit, so "1." is rejected.
        if (++i == n || !IsDigit(text[i]))
            return false;
        while (i < n && IsDigit(text[i]))
            ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i == n || !IsDigit(text[i]))
            return false;
        while (i < n && IsDigit(text[i]))
            ++i;
    }
    // Any leftover character rejects the text, such as "12 " or "1e5x".
    return i == n;
}

std::optional<std::string> JsonNumberText(std::string_view value,
                                          std::string_view decimalSeparator) {
    std::string text(value);
    // Only the first separator is replaced: "1,234,5" with "," becomes "1.234,5", which then fails
    // the check.
    if (!decimalSeparator.empty() && decimalSeparator != ".") {
        std::size_t at = value.find(decimalSeparator);
        if (at != std::string_view::npos) {
            text.assign(value.substr(0, at));
            text.push_back('.');
            text.append(value.substr(at + decimalSeparator.size()));
        }
    }
    if (!IsJsonNumber(text))
        return std::nullopt;
    return text;
}

std::optional<std::string_view> JsonBooleanText(std::string_view value) {
    // Whole values are compared without trimming, so " yes" matches neither list.
    for (std::string_view word : {"true", "yes", "-1", "1"})
        if (SameText(value, word))
            return "true";
    for (std::string_view word : {"false", "no", "0"})
        if (SameText(value, word))
            return "false";
    return std::nullopt;
}

} // namespace tabulex
