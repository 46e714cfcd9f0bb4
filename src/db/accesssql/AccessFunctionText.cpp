/*
 * Implements Access's text functions as SQLite scalar functions over UTF-8 text, while counting
 * lengths and positions in UTF-16 units as Access does. Each function reads its numbers through
 * IntArg and its texts through TAccessText, and answers with ResultText, ResultError or a Null.
 * The UTF-8 helpers NextChar, Units and ByteOffset turn Access positions into byte offsets, and
 * every search and cut goes through them. Like patterns are compiled into a list of TLikeItem and
 * cached per statement in SQLite auxdata. AccessTextFunctions gives each function its Access name,
 * its access_* SQL name and its argument range, and the collation and StrComp compare through
 * CompareAccessText.
 */
#include "db/accesssql/AccessFunctionText.h"

#include "db/accesssql/AccessFunctionValue.h"
#include "db/accesssql/AccessSqlFunctionMap.h"
#include "db/mdb/MdbGeneralSort.h"

#include <cmath>
#include <glib.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace tabulex {

namespace {

// ---- UTF-8 ---------------------------------------------------------------------------------

// Decodes one character and advances; a malformed byte stands for itself.
std::uint32_t NextChar(const char*& p, const char* end) {
    const auto c = static_cast<unsigned char>(*p++);
    if (c < 0x80)
        return c;
    // A lead byte from 0xC0 to 0xDF takes one continuation byte, from 0xE0 to 0xEF two, and 0xF0
    // or more three; a continuation byte (0x80 to 0xBF) gives 0 and is returned as itself.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Keeps the payload bits of the lead byte. For example, é is C3 A9: (0xC3 & 0x1F) = 3, and the
    // loop makes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
    // A sequence cut short by the end of the text yields the lead byte alone, with p moved past
    // one byte only.
    if (extra == 0 || end - p < extra)
        return c;
    for (int i = 0; i < extra; ++i) {
        const auto cc = static_cast<unsigned char>(p[i]);
        // A byte that is not a continuation ends the sequence early: the lead byte is returned,
        // and p stays just after it, so the next call decodes that byte afresh.
        if ((cc & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (cc & 0x3F);
    }
    p += extra;
    return cp;
}

void AppendChar(std::string& out, std::uint32_t cp) {
    char buf[6];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(cp), buf);
    out.append(buf, static_cast<std::size_t>(n));
}

std::uint32_t Fold(std::uint32_t cp) {
    // ASCII is folded by hand; every other character is lowered by GLib, so folding follows
    // Unicode simple lowercase.
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return g_unichar_tolower(static_cast<gunichar>(cp));
}

// Access counts lengths and positions in UTF-16 units: a character beyond the Basic
// Multilingual Plane counts twice.
int Units(std::uint32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

std::int64_t CharCount(std::string_view s) {
    std::int64_t n = 0;
    for (const char *p = s.data(), *e = p + s.size(); p < e;)
        n += Units(NextChar(p, e));
    return n;
}

// Byte offset after the first units UTF-16 units (clamped to the end). Half a character
// cannot be written in UTF-8: skip takes such a character whole, a cut leaves it out.
std::size_t ByteOffset(std::string_view s, std::int64_t units, bool skip = false) {
    const char* p = s.data();
    const char* e = p + s.size();
    while (units > 0 && p < e) {
        const char* next = p;
        const int width = Units(NextChar(next, e));
        // Example: for "a😀b" and units = 2 without skip, 'a' uses one unit, and the emoji needs
        // two but only one is left, so the offset stays at byte 1. With skip, the emoji is taken
        // whole and the offset is 5.
        if (width > units && !skip)
            break;
        units -= width;
        p = next;
    }
    return static_cast<std::size_t>(p - s.data());
}

// Does needle start at p (case-folded when text)?
bool MatchesAt(const char* p, const char* end, std::string_view needle, bool text,
               const char** after) {
    // Both sides are decoded character by character, so a folded match may cover a different
    // number of bytes in p than in needle. This is why the end of the match is handed back through
    // after.
    const char* n = needle.data();
    const char* ne = n + needle.size();
    while (n < ne) {
        if (p >= end)
            return false;
        std::uint32_t a = NextChar(p, end), b = NextChar(n, ne);
        if (text) {
            a = Fold(a);
            b = Fold(b);
        }
        if (a != b)
            return false;
    }
    if (after)
        *after = p;
    return true;
}

// 1-based character position of needle in hay from character start, or 0.
std::int64_t Find(std::string_view hay, std::string_view needle, std::int64_t start, bool text) {
    // Skipping with skip = true means a start that falls inside a surrogate pair moves past that
    // character. pos is then recounted from the bytes skipped. Example: for "😀x" and start 2, the
    // emoji is skipped whole, from = 4 and pos = 3.
    const std::size_t from = ByteOffset(hay, start - 1, true);
    const char* p = hay.data() + from;
    const char* end = hay.data() + hay.size();
    std::int64_t pos = CharCount(hay.substr(0, from)) + 1;
    // Tries a match at each character position in turn, so the cost grows with the hay length
    // times the needle length.
    while (p < end) {
        if (MatchesAt(p, end, needle, text, nullptr))
            return pos;
        pos += Units(NextChar(p, end));
    }
    return 0;
}

// ---- argument helpers ----------------------------------------------------------------------

// An integer argument, rounded as Access rounds; false (result set) for Null or bad values.
bool IntArg(sqlite3_context* ctx, sqlite3_value* v, const char* fn, std::int64_t& out) {
    TAccessNumber n;
    if (!NumberArgument(ctx, v, fn, n))
        return false;
    if (n.IsInteger) {
        out = n.Integer;
        return true;
    }
    const double r = BankersRound(n.Real, 0);
    // Just under the int64 limit (about 9.22e18), so the cast below is always defined.
    if (std::fabs(r) > 9.2e18) {
        ResultError(ctx, std::string(fn) + ": overflow");
        return false;
    }
    out = static_cast<std::int64_t>(r);
    return true;
}

// The compare argument of InStr, Replace and StrComp: 0 binary, 1 text. Queries compare text.
bool CompareArg(sqlite3_context* ctx, int argc, sqlite3_value** argv, int index, const char* fn,
                bool& text) {
    // When the compare argument is absent, text comparison is used. Any nonzero mode also counts
    // as text, so 2 compares as 1 does.
    text = true;
    if (index >= argc)
        return true;
    std::int64_t mode = 1;
    if (!IntArg(ctx, argv[index], fn, mode))
        return false;
    text = mode != 0;
    return true;
}

// ---- functions -----------------------------------------------------------------------------

void LeftRight(sqlite3_context* ctx, sqlite3_value** argv, bool left) {
    TAccessText s;
    std::int64_t n;
    const char* fn = left ? "Left" : "Right";
    // The length is checked before the text is read, so a bad length reports its error even when
    // the text is Null.
    if (!IntArg(ctx, argv[1], fn, n))
        return;
    if (n < 0)
        return ResultError(ctx, std::string(fn) + ": the length cannot be negative");
    if (!s.Read(argv[0]))
        return sqlite3_result_null(ctx);
    const std::string_view v = s.View();
    if (left)
        return ResultText(ctx, v.substr(0, ByteOffset(v, n)));
    const std::int64_t count = CharCount(v);
    // Skips count - n units with skip = true, so a pair that straddles the cut is dropped as well.
    // Example: Right("a😀", 1) skips 'a' and then the whole emoji, and returns "".
    return ResultText(ctx, v.substr(ByteOffset(v, count > n ? count - n : 0, true)));
}

void Left(sqlite3_context* ctx, int, sqlite3_value** argv) {
    LeftRight(ctx, argv, true);
}

void Right(sqlite3_context* ctx, int, sqlite3_value** argv) {
    LeftRight(ctx, argv, false);
}

void Mid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A length of -1 means that no length was given, and Mid then returns all the rest.
    std::int64_t start, length = -1;
    if (!IntArg(ctx, argv[1], "Mid", start) || (argc > 2 && !IntArg(ctx, argv[2], "Mid", length)))
        return;
    if (start < 1)
        return ResultError(ctx, "Mid: the start must be 1 or more");
    if (argc > 2 && length < 0)
        return ResultError(ctx, "Mid: the length cannot be negative");
    TAccessText s;
    if (!s.Read(argv[0]))
        return sqlite3_result_null(ctx);
    const std::string_view v = s.View();
    // A start past the end gives from = size, so the result is an empty text and not an error.
    const std::size_t from = ByteOffset(v, start - 1, true);
    const std::string_view rest = v.substr(from);
    ResultText(ctx, length < 0 ? rest : rest.substr(0, ByteOffset(rest, length)));
}

void Len(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessText s;
    if (!s.Read(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, CharCount(s.View()));
}

void InStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t start = 1;
    // With three or more arguments, the first one is the start and both texts move one place to
    // the right. The compare mode can only be the fourth argument.
    int first = 0;
    if (argc >= 3) {
        if (!IntArg(ctx, argv[0], "InStr", start))
            return;
        if (start < 1)
            return ResultError(ctx, "InStr: the start must be 1 or more");
        first = 1;
    }
    bool text;
    if (!CompareArg(ctx, argc, argv, 3, "InStr", text))
        return;
    TAccessText hay, needle;
    if (!hay.Read(argv[first]) || !needle.Read(argv[first + 1]))
        return sqlite3_result_null(ctx);
    // A start past the end of hay gives 0 before the empty-needle case is checked, so InStr(5,
    // "abc", "") is 0, while InStr(2, "abc", "") is 2.
    if (start > CharCount(hay.View()))
        return sqlite3_result_int64(ctx, 0);
    if (needle.View().empty())
        return sqlite3_result_int64(ctx, start);
    sqlite3_result_int64(ctx, Find(hay.View(), needle.View(), start, text));
}

void InStrRev(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // -1 stands for "search from the end" and is replaced by the hay's length once the text has
    // been read.
    std::int64_t start = -1;
    if (argc >= 3 && !IntArg(ctx, argv[2], "InStrRev", start))
        return;
    bool text;
    if (!CompareArg(ctx, argc, argv, 3, "InStrRev", text))
        return;
    TAccessText hay, needle;
    if (!hay.Read(argv[0]) || !needle.Read(argv[1]))
        return sqlite3_result_null(ctx);
    const std::int64_t count = CharCount(hay.View());
    if (start == -1)
        start = count;
    if (start < 1)
        return ResultError(ctx, "InStrRev: the start must be 1 or more, or -1");
    if (needle.View().empty())
        return sqlite3_result_int64(ctx, start);
    const std::int64_t needleLength = CharCount(needle.View());
    std::int64_t found = 0;
    // Scans forward for every match, overlapping ones included (the next search starts at pos +
    // 1). It keeps the last match that ends at or before start, and stops at the first one that
    // ends after it. Example: in "abcabc", "bc" with start 5 finds 2, then 5 (which ends at 6),
    // and returns 2.
    for (std::int64_t pos = Find(hay.View(), needle.View(), 1, text);
         pos && pos + needleLength - 1 <= start;
         pos = Find(hay.View(), needle.View(), pos + 1, text))
        found = pos;
    sqlite3_result_int64(ctx, found);
}

void ChangeCase(sqlite3_context* ctx, sqlite3_value* v, bool upper) {
    TAccessText s;
    if (!s.Read(v))
        return sqlite3_result_null(ctx);
    const std::string_view view = s.View();
    // GLib returns a newly allocated string that must be released with g_free, which is why it is
    // freed after the result is set.
    gchar* changed = upper ? g_utf8_strup(view.data(), static_cast<gssize>(view.size()))
                           : g_utf8_strdown(view.data(), static_cast<gssize>(view.size()));
    ResultText(ctx, changed);
    g_free(changed);
}

void UCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ChangeCase(ctx, argv[0], true);
}

void LCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ChangeCase(ctx, argv[0], false);
}

void TrimSides(sqlite3_context* ctx, sqlite3_value* v, bool left, bool right) {
    TAccessText s;
    if (!s.Read(v))
        return sqlite3_result_null(ctx);
    std::string_view view = s.View();
    // Only the space character is trimmed; tabs and line breaks are kept.
    while (left && !view.empty() && view.front() == ' ')
        view.remove_prefix(1);
    while (right && !view.empty() && view.back() == ' ')
        view.remove_suffix(1);
    ResultText(ctx, view);
}

void Trim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TrimSides(ctx, argv[0], true, true);
}

void LTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TrimSides(ctx, argv[0], true, false);
}

void RTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TrimSides(ctx, argv[0], false, true);
}

void Replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t start = 1, count = -1;
    if ((argc > 3 && !IntArg(ctx, argv[3], "Replace", start)) ||
        (argc > 4 && !IntArg(ctx, argv[4], "Replace", count)))
        return;
    // A count of -1 means replace all; below -1 is refused.
    if (start < 1 || count < -1)
        return ResultError(ctx, "Replace: invalid start or count");
    bool text;
    if (!CompareArg(ctx, argc, argv, 5, "Replace", text))
        return;
    TAccessText s, find, with;
    if (!s.Read(argv[0]))
        return sqlite3_result_null(ctx);
    if (!find.Read(argv[1]) || !with.Read(argv[2]))
        return sqlite3_result_null(ctx);
    // Like Access, the result begins at start.
    const std::string_view v = s.View().substr(ByteOffset(s.View(), start - 1, true));
    // An empty find or a zero count returns the text cut at start, without any replacing.
    if (find.View().empty() || count == 0)
        return ResultText(ctx, v);
    std::string out;
    out.reserve(v.size());
    const char* p = v.data();
    const char* end = p + v.size();
    while (p < end) {
        const char* after = nullptr;
        // Once count has dropped to 0, the rest of the text is copied unchanged. Example:
        // Replace("aXbX", "x", "-", 1, 1) gives "a-bX", because text comparison folds case.
        if (count != 0 && MatchesAt(p, end, find.View(), text, &after)) {
            out += with.View();
            p = after;
            if (count > 0)
                --count;
            continue;
        }
        // Copies one whole character, so a multibyte sequence is never split between a match
        // attempt and the copy.
        const char* q = p;
        NextChar(q, end);
        out.append(p, q);
        p = q;
    }
    ResultText(ctx, out);
}

void Space(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t n;
    if (!IntArg(ctx, argv[0], "Space", n))
        return;
    // The upper limit keeps a single call from asking for an unbounded allocation.
    if (n < 0 || n > 100000000)
        return ResultError(ctx, "Space: invalid length");
    ResultText(ctx, std::string(static_cast<std::size_t>(n), ' '));
}

void StringFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t n;
    if (!IntArg(ctx, argv[0], "String", n))
        return;
    if (n < 0 || n > 100000000)
        return ResultError(ctx, "String: invalid length");
    std::string unit;
    const int type = sqlite3_value_type(argv[1]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        std::int64_t code;
        if (!IntArg(ctx, argv[1], "String", code))
            return;
        // A numeric code is reduced into 0 to 255 with negatives wrapping, so -1 becomes 255 and
        // 257 becomes 1. It is then read as a Windows-1252 byte, as Chr reads it.
        unit = Windows1252Char(static_cast<int>(((code % 256) + 256) % 256));
    } else {
        TAccessText c;
        c.Read(argv[1]);
        if (c.View().empty())
            return ResultError(ctx, "String: the character is empty");
        // Only the first character of a text argument is repeated, and it is taken whole even when
        // it lies beyond the BMP.
        unit = std::string(c.View().substr(0, ByteOffset(c.View(), 1, true)));
    }
    std::string out;
    out.reserve(unit.size() * static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        out += unit;
    ResultText(ctx, out);
}

void StrReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessText s;
    if (!s.Read(argv[0]))
        return sqlite3_result_null(ctx);
    gchar* reversed = g_utf8_strreverse(s.View().data(), static_cast<gssize>(s.View().size()));
    ResultText(ctx, reversed);
    g_free(reversed);
}

void StrComp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    bool text;
    if (!CompareArg(ctx, argc, argv, 2, "StrComp", text))
        return;
    TAccessText a, b;
    if (!a.Read(argv[0]) || !b.Read(argv[1]))
        return sqlite3_result_null(ctx);
    // Binary mode compares the raw UTF-8 bytes, and text mode uses the General sort order. Either
    // result is narrowed to -1, 0 or 1.
    const int c = text ? CompareAccessText(a.View(), b.View()) : a.View().compare(b.View());
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

void Chr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t code;
    if (!IntArg(ctx, argv[0], "Chr", code))
        return;
    if (code < 0 || code > 255)
        return ResultError(ctx, "Chr: the code must be 0 to 255, not " + std::to_string(code));
    ResultText(ctx, Windows1252Char(static_cast<int>(code)));
}

void ChrW(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t code;
    if (!IntArg(ctx, argv[0], "ChrW", code))
        return;
    if (code < 0)
        code += 65536;
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return ResultError(ctx, "ChrW: invalid character code " + std::to_string(code));
    std::string out;
    AppendChar(out, static_cast<std::uint32_t>(code));
    ResultText(ctx, out);
}

void AscFn(sqlite3_context* ctx, sqlite3_value* v, bool wide) {
    TAccessText s;
    if (!s.Read(v))
        return sqlite3_result_null(ctx);
    if (s.View().empty())
        return ResultError(ctx, wide ? "AscW: the text is empty" : "Asc: the text is empty");
    const char* p = s.View().data();
    const std::uint32_t cp = NextChar(p, p + s.View().size());
    if (wide) // the first UTF-16 unit, as Access counts text
        return sqlite3_result_int64(ctx, cp > 0xFFFF ? 0xD800 + ((cp - 0x10000) >> 10) : cp);
    // Asc returns the Windows-1252 byte of the first character, or '?' when that code page has no
    // such character.
    sqlite3_result_int(ctx, Windows1252Code(cp));
}

void Asc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    AscFn(ctx, argv[0], false);
}

void AscW(sqlite3_context* ctx, int, sqlite3_value** argv) {
    AscFn(ctx, argv[0], true);
}

// Access's &: Null counts as '', and only an all-Null concatenation is Null.
void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    bool any = false;
    TAccessText part;
    // Each argument that reads as a text is appended. Reading failures add nothing, and Null
    // arguments are the only ones that fail here.
    for (int i = 0; i < argc; ++i) {
        if (part.Read(argv[i])) {
            out += part.View();
            any = true;
        }
    }
    if (!any)
        return sqlite3_result_null(ctx);
    ResultText(ctx, out);
}

// ---- Like ----------------------------------------------------------------------------------

struct TLikeItem {
    // Value holds the folded character of a Char item. Negated and Ranges belong to a Set, and
    // each range is an inclusive pair of folded bounds.
    enum TKind { Char, Any, Digit, Star, Set } Kind;
    std::uint32_t Value = 0;
    bool Negated = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Ranges;
};

std::vector<TLikeItem> CompileLike(std::string_view pattern) {
    std::vector<TLikeItem> items;
    const char* p = pattern.data();
    const char* end = p + pattern.size();
    while (p < end) {
        const std::uint32_t c = NextChar(p, end);
        if (c == '*') {
            // A run of stars collapses into one, so "a**b" compiles like "a*b".
            if (items.empty() || items.back().Kind != TLikeItem::Star)
                items.push_back({TLikeItem::Star, 0, false, {}});
        } else if (c == '?') {
            items.push_back({TLikeItem::Any, 0, false, {}});
        } else if (c == '#') {
            items.push_back({TLikeItem::Digit, 0, false, {}});
        } else if (c == '[') {
            TLikeItem set{TLikeItem::Set, 0, false, {}};
            std::vector<std::uint32_t> chars;
            bool closed = false;
            bool firstChar = true;
            while (p < end) {
                std::uint32_t x = NextChar(p, end);
                if (x == ']') {
                    closed = true;
                    break;
                }
                // '!' negates the list only in the first place; anywhere else it is an ordinary
                // member.
                if (x == '!' && firstChar) {
                    set.Negated = true;
                    firstChar = false;
                    continue;
                }
                firstChar = false;
                const char* q = p;
                // A hyphen followed by a character other than ']' makes a range. In "[a-]", the
                // '-' is read next with ']' after it, so it is a literal member.
                if (q < end && *q == '-' && q + 1 < end && q[1] != ']') {
                    ++q;
                    std::uint32_t hi = Fold(NextChar(q, end));
                    std::uint32_t lo = Fold(x);
                    // The bounds are compared after folding, so "[Z-a]" becomes 'z' to 'a' and is
                    // refused.
                    if (hi < lo)
                        throw std::runtime_error("Like: invalid range in pattern '" +
                                                 std::string(pattern) + "'");
                    set.Ranges.emplace_back(lo, hi);
                    p = q;
                } else {
                    x = Fold(x);
                    set.Ranges.emplace_back(x, x);
                }
            }
            if (!closed)
                throw std::runtime_error("Like: '[' without ']' in pattern '" +
                                         std::string(pattern) + "'");
            // "[]" adds no item at all, so it consumes nothing. "[!]" is kept and matches any one
            // character, because an empty list is never hit and Negated flips that.
            if (!set.Ranges.empty() || set.Negated)
                items.push_back(std::move(set));
        } else {
            items.push_back({TLikeItem::Char, Fold(c), false, {}});
        }
    }
    return items;
}

bool ItemMatches(const TLikeItem& item, std::uint32_t c) {
    switch (item.Kind) {
    case TLikeItem::Any:
        return true;
    case TLikeItem::Digit:
        // Only the ASCII digits 0 to 9 count as a digit.
        return c >= '0' && c <= '9';
    case TLikeItem::Char:
        return Fold(c) == item.Value;
    case TLikeItem::Set: {
        const std::uint32_t f = Fold(c);
        bool in = false;
        for (const auto& r : item.Ranges)
            if (f >= r.first && f <= r.second) {
                in = true;
                break;
            }
        return in != item.Negated;
    }
    // Stars are handled by MatchLike and never matched against a single character.
    case TLikeItem::Star:
        break;
    }
    return false;
}

bool MatchLike(const std::vector<TLikeItem>& items, std::string_view value) {
    const char* s = value.data();
    const char* end = s + value.size();
    std::size_t p = 0;
    // Greedy matching with one backtrack point: the last star seen and the text where its run
    // began. After a mismatch, the star takes one more character and the items after it are tried
    // again.
    std::size_t starItem = SIZE_MAX;
    const char* starText = nullptr;
    while (s < end) {
        if (p < items.size() && items[p].Kind == TLikeItem::Star) {
            starItem = p++;
            starText = s;
            continue;
        }
        const char* next = s;
        const std::uint32_t c = NextChar(next, end);
        if (p < items.size() && ItemMatches(items[p], c)) {
            ++p;
            s = next;
            continue;
        }
        if (starItem == SIZE_MAX)
            return false;
        p = starItem + 1;
        // Example: "a*c" against "abc". 'a' matches, and the star is recorded at "bc". 'c' fails
        // against 'b', so the star absorbs 'b', 'c' then matches, and all three items are used.
        NextChar(starText, end);
        s = starText;
    }
    // Stars left over at the end match the empty rest.
    while (p < items.size() && items[p].Kind == TLikeItem::Star)
        ++p;
    return p == items.size();
}

void DeleteLike(void* p) {
    delete static_cast<std::vector<TLikeItem>*>(p);
}

void Like(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessText value, pattern;
    if (!value.Read(argv[0]) || !pattern.Read(argv[1]))
        return sqlite3_result_null(ctx);
    // A constant pattern is compiled once per statement.
    auto* compiled = static_cast<std::vector<TLikeItem>*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<std::vector<TLikeItem>> local;
    if (!compiled) {
        // A malformed pattern becomes an SQL error for this call instead of an exception escaping
        // into SQLite.
        try {
            local = std::make_unique<std::vector<TLikeItem>>(CompileLike(pattern.View()));
        } catch (const std::exception& e) {
            return ResultError(ctx, e.what());
        }
        compiled = local.get();
    }
    const bool match = MatchLike(*compiled, value.View());
    // Matching finishes before ownership passes to SQLite, because sqlite3_set_auxdata may run
    // DeleteLike at once. After this call, local no longer owns the list.
    if (local)
        sqlite3_set_auxdata(ctx, 1, local.release(), DeleteLike);
    sqlite3_result_int(ctx, match ? 1 : 0);
}

// ---- numbers as text -----------------------------------------------------------------------

void Val(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessText s;
    if (!s.Read(argv[0]))
        return sqlite3_result_null(ctx);
    // Val skips blanks anywhere and stops at the first character that is not part of a number.
    std::string digits;
    bool dot = false, exponent = false, integral = true;
    for (char c : s.View()) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if ((c == '-' || c == '+') && (digits.empty() || digits.back() == 'e')) {
            digits += c;
        } else if (c == '.' && !dot && !exponent) {
            dot = true;
            integral = false;
            digits += c;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && !exponent && !digits.empty()) {
            exponent = true;
            integral = false;
            digits += 'e';
        } else {
            break;
        }
        // The text kept is capped at 400 characters, so a long run of digits stops being read
        // there.
        if (digits.size() > 400)
            break;
    }
    TAccessNumber n;
    // Drops characters from the end until the parser accepts the rest. Example: "12e" becomes
    // "12", and "1.5e+" becomes "1.5", by way of "1.5e".
    while (!digits.empty() && !ParseAccessNumber(digits, n))
        digits.pop_back();
    // A text with no number at its start gives 0, not Null.
    if (digits.empty())
        return sqlite3_result_int(ctx, 0);
    // When the kept text had a dot or an exponent but parsed as an integer, the value is made a
    // real, so Val keeps such numbers as reals.
    if (!integral && n.IsInteger) {
        n.IsInteger = false;
        n.Real = static_cast<double>(n.Integer);
    }
    ResultNumber(ctx, n);
}

void Str(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TAccessNumber n;
    if (!NumberArgument(ctx, argv[0], "Str", n))
        return;
    std::string text = n.IsInteger ? std::to_string(n.Integer) : AccessNumberText(n.Real);
    // A number that is not negative gets a leading space where the sign would be, so Str(5) is "
    // 5".
    if (text[0] != '-')
        text.insert(0, " ");
    ResultText(ctx, text);
}

void Radix(sqlite3_context* ctx, sqlite3_value* v, const char* fn, bool hex) {
    std::int64_t n;
    if (!IntArg(ctx, v, fn, n))
        return;
    std::uint64_t bits = static_cast<std::uint64_t>(n);
    // A negative in the Integer range is shown as 16 bits and one in the Long range as 32 bits;
    // others use all 64. Examples: -1 gives FFFF, and -40000 gives FFFF63C0.
    if (n < 0 && n >= -32768)
        bits &= 0xFFFF;
    else if (n < 0 && n >= INT32_MIN)
        bits &= 0xFFFFFFFF;
    char buf[32];
    std::snprintf(buf, sizeof buf, hex ? "%llX" : "%llo", static_cast<unsigned long long>(bits));
    ResultText(ctx, buf);
}

void Hex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Radix(ctx, argv[0], "Hex", true);
}

void Oct(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Radix(ctx, argv[0], "Oct", false);
}

// The SQLite collation callback: the texts come with byte lengths and are not zero-terminated.
int CollateText(void*, int na, const void* a, int nb, const void* b) {
    return CompareAccessText(std::string_view(static_cast<const char*>(a), na),
                             std::string_view(static_cast<const char*>(b), nb));
}

} // namespace

// Compiles the pattern on every call, with no cache. A malformed pattern throws from CompileLike.
bool AccessLike(std::string_view value, std::string_view pattern) {
    return MatchLike(CompileLike(pattern), value);
}

int CompareAccessText(std::string_view a, std::string_view b) {
    return CompareGeneralOrder(a, b);
}

std::string Windows1252Char(int code) {
    static const std::uint16_t high[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    // Codes 0x80 to 0x9F go through the table; any other code is taken as the code point of the
    // same number.
    AppendChar(out,
               code >= 0x80 && code < 0xA0 ? high[code - 0x80] : static_cast<std::uint32_t>(code));
    return out;
}

int Windows1252Code(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Finds a code in 0x80 to 0x9F by encoding each table entry and comparing it with cp, 32 tries
    // at most.
    for (int code = 0x80; code < 0xA0; ++code) {
        const std::string s = Windows1252Char(code);
        const char* p = s.data();
        if (NextChar(p, p + s.size()) == cp)
            return code;
    }
    return '?';
}

std::span<const TAccessSqlFunction> AccessTextFunctions() {
    using F = TAccessSqlFunction;
    // The entries with an empty Access name are the & operator and Like, which are reached through
    // their access_* names. A MaxArgs of -1 lets access_concat take any number of arguments.
    static const TAccessSqlFunction rows[] = {
        F{"Left", "access_left", F::Scalar, 2, 2, Left},
        F{"Right", "access_right", F::Scalar, 2, 2, Right},
        F{"Mid", "access_mid", F::Scalar, 2, 3, Mid},
        F{"Len", "access_len", F::Scalar, 1, 1, Len},
        F{"InStr", "access_instr", F::Scalar, 2, 4, InStr},
        F{"InStrRev", "access_instrrev", F::Scalar, 2, 4, InStrRev},
        F{"UCase", "access_ucase", F::Scalar, 1, 1, UCase},
        F{"LCase", "access_lcase", F::Scalar, 1, 1, LCase},
        F{"Trim", "access_trim", F::Scalar, 1, 1, Trim},
        F{"LTrim", "access_ltrim", F::Scalar, 1, 1, LTrim},
        F{"RTrim", "access_rtrim", F::Scalar, 1, 1, RTrim},
        F{"Replace", "access_replace", F::Scalar, 3, 6, Replace},
        F{"Space", "access_space", F::Scalar, 1, 1, Space},
        F{"String", "access_string", F::Scalar, 2, 2, StringFn},
        F{"StrReverse", "access_strreverse", F::Scalar, 1, 1, StrReverse},
        F{"StrComp", "access_strcomp", F::Scalar, 2, 3, StrComp},
        F{"Chr", "access_chr", F::Scalar, 1, 1, Chr},
        F{"ChrW", "access_chrw", F::Scalar, 1, 1, ChrW},
        F{"Asc", "access_asc", F::Scalar, 1, 1, Asc},
        F{"AscW", "access_ascw", F::Scalar, 1, 1, AscW},
        F{"Val", "access_val", F::Scalar, 1, 1, Val},
        F{"Str", "access_str", F::Scalar, 1, 1, Str},
        F{"Hex", "access_hex", F::Scalar, 1, 1, Hex},
        F{"Oct", "access_oct", F::Scalar, 1, 1, Oct},
        F{"", "access_concat", F::Scalar, 0, -1, Concat},
        F{"", "access_like", F::Scalar, 2, 2, Like},
    };
    return rows;
}

void RegisterAccessTextCollation(sqlite3* db) {
    // Registered under "access_text", the collation name that translated statements use; any
    // failure is thrown with SQLite's message.
    if (sqlite3_create_collation_v2(db, "access_text", SQLITE_UTF8, nullptr, CollateText,
                                    nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot register access_text: ") + sqlite3_errmsg(db));
}

} // namespace tabulex
