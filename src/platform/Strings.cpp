/*
 * Text helpers that fold only ASCII letters, so the bytes of UTF-8 sequences pass through
 * unchanged, and case-insensitive comparison, search and replacement all agree through LowerAscii.
 * Alongside them are splitting, joining, control-character escaping, a comma-list format whose
 * splitter and joiner read each other's output, an ordered name-value list matched without regard
 * to case, and a truth test for option text.
 */
#include "platform/Strings.h"

#include "platform/BoolText.h"

#include <algorithm>
#include <cstdlib>

namespace tabulex {

namespace {
char LowerAscii(char c) {
    // 32 is the distance between 'A' and 'a' in ASCII; every byte outside A..Z, including all
    // bytes from 0x80 up, is returned as is.
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
} // namespace

std::string LowerCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), LowerAscii);
    return result;
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), UpperAscii);
    return result;
}

bool SameText(std::string_view a, std::string_view b) {
    // Lengths are compared first, which also keeps std::equal from reading past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::size_t FindText(std::string_view text, std::string_view part, std::size_t from) {
    // When from plus the length of part passes the end, the loop never runs and npos is returned;
    // each start is tried in turn, so the cost grows with the size of text times the size of part.
    if (part.size() > text.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + part.size() <= text.size(); ++i)
        if (SameText(text.substr(i, part.size()), part))
            return i;
    return std::string_view::npos;
}

bool ContainsText(std::string_view text, std::string_view part) {
    return FindText(text, part) != std::string_view::npos;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string EscapeControls(std::string_view text, bool keepLayout) {
    auto isControl = [keepLayout](unsigned char c) {
        if (keepLayout && (c == '\t' || c == '\r' || c == '\n'))
            return false;
        return c < 0x20 || c == 0x7F;
    };
    // The scan for the first control character lets text without any be returned as a plain copy.
    std::size_t first = 0;
    while (first < text.size() && !isControl(static_cast<unsigned char>(text[first])))
        ++first;
    if (first == text.size())
        return std::string(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(text.substr(0, first));
    for (std::size_t i = first; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isControl(c)) {
            out += "\\x";
            // Each escaped byte becomes two upper-case hex digits, so ESC is written as "\x1B" and
            // DEL as "\x7F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    // Every byte up to and including the space counts as blank, so all control characters are
    // trimmed too.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator yields the whole text as one part instead of searching for it.
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find(separator, start)) != std::string_view::npos;
         start = pos + separator.size())
        parts.emplace_back(text.substr(start, pos - start));
    // The rest after the last separator is always added, so empty text gives one empty part and
    // "a,,b" split by "," gives "a", "" and "b".
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += separator;
        result += parts[i];
    }
    return result;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty from would match at every position, so the text is returned unchanged.
    if (from.empty())
        return std::string(text);
    std::string result;
    std::size_t start = 0;
    // The search resumes after each match, so text inserted from to is never searched again:
    // replacing "a" by "aa" in "aa" gives "aaaa".
    for (std::size_t pos; (pos = text.find(from, start)) != std::string_view::npos;
         start = pos + from.size()) {
        result.append(text.substr(start, pos - start));
        result.append(to);
    }
    result.append(text.substr(start));
    return result;
}

std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty())
        return std::string(text);
    std::string result;
    std::size_t start = 0;
    for (std::size_t pos; (pos = FindText(text, from, start)) != std::string_view::npos;
         start = pos + from.size()) {
        result.append(text.substr(start, pos - start));
        result.append(to);
    }
    result.append(text.substr(start));
    return result;
}

std::vector<std::string> SplitCommaText(std::string_view text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        std::string item;
        if (text[i] == '"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == '"') {
                    // Inside quotes a doubled quote stands for one literal quote, and a quote not
                    // followed by another closes the item; an item whose closing quote is missing
                    // runs to the end of the text.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item.push_back('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(text[i]);
            }
        } else {
            // An unquoted item ends at a comma or a blank, so "a b" gives the two items "a" and
            // "b".
            while (i < text.size() && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ')
                item.push_back(text[i++]);
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
            // A comma at the very end stands for one more, empty item: `a, "b c",,` gives "a", "b
            // c", "" and "".
            if (i == text.size())
                items.emplace_back();
        }
    }
    return items;
}

std::string JoinCommaText(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ",";
        const std::string& item = items[i];
        // Empty items are quoted too, so a list holding one empty item is written as two quotes
        // instead of empty text, which would split into no items at all.
        bool quote = item.empty() || item.find_first_of(" ,\"") != std::string::npos ||
                     std::any_of(item.begin(), item.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < ' '; });
        text += quote ? "\"" + ReplaceAll(item, "\"", "\"\"") + "\"" : item;
    }
    return text;
}

const std::string& TNameValueList::Value(std::string_view name) const {
    // A static empty string gives the missing-name case a reference that stays valid after the
    // call.
    static const std::string kEmpty;
    for (const auto& [n, v] : FEntries)
        if (SameText(n, name))
            return v;
    return kEmpty;
}

bool TNameValueList::Contains(std::string_view name) const {
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [&](const Entry& e) { return SameText(e.first, name); });
}

void TNameValueList::Set(std::string_view name, std::string_view value) {
    // An existing name keeps its place and its original spelling; only the value changes.
    for (auto& [n, v] : FEntries)
        if (SameText(n, name)) {
            v = value;
            return;
        }
    FEntries.emplace_back(name, value);
}

void TNameValueList::Remove(std::string_view name) {
    // Every entry matching the name is removed, not only the first.
    std::erase_if(FEntries, [&](const Entry& e) { return SameText(e.first, name); });
}

bool TextIsTrue(std::string_view text) {
    std::string_view t = Trim(text);
    if (SameText(t, "true"))
        return true;
    // "0" is false, but other numbers are true; text that is neither true, false nor a number
    // counts as false.
    if (t.empty() || SameText(t, "false") || t == "0")
        return false;
    char* end = nullptr;
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    std::string copy(t);
    std::strtod(copy.c_str(), &end);
    // True only when strtod consumed the whole trimmed text, so "1" and "2.5" are true while "yes"
    // or "1x" are false.
    return end && *end == '\0';
}

} // namespace tabulex
