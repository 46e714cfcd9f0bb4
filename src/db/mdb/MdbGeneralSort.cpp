#include "db/mdb/MdbGeneralSort.h"

#include <algorithm>
#include <cstdint>
#include <glib.h>
#include <stdexcept>
#include <unicode/ucol.h>
#include <utility>
#include <vector>

namespace tabulex {

namespace {

// Primary weights Access gives in its General order, each one read from the keys of text
// indexes in Access-made files (the fixture test derives every such index again): letters
// share them without regard to case. Any other character is weighed by the fallback below.
constexpr std::uint16_t kDigits[10] = {0x36, 0x38, 0x3A, 0x3C, 0x3E, 0x40, 0x42, 0x44, 0x46, 0x48};
constexpr std::uint16_t kLetters[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59,
                                        0x5B, 0x5C, 0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x69,
                                        0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};

//! The weight Access gives c, 0 when it is not known.
std::uint16_t KnownWeight(std::uint32_t c) {
    if (c >= '0' && c <= '9')
        return kDigits[c - '0'];
    if (c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
    if (c >= 'A' && c <= 'Z')
        return kLetters[c - 'A'];
    switch (c) {
    case ' ':
        return 0x07;
    case '"':
        return 0x0A;
    case '_':
        return 0x2B03;
    case '~':
        return 0x2B0F;
    default:
        return 0;
    }
}

constexpr std::size_t kMaxCharacters = 255;
constexpr char kEndText = 0x01;
constexpr std::uint8_t kNoAccent = 0x02; // accent weight of a character that has none

// The fallback: an accented letter weighs as its letter with an accent after the ones Access
// gives; another character follows the known one the Unicode collation puts right before it
// (marked, then its collation weight); one before them all starts below every weight.
constexpr std::uint8_t kForeignAccent = 0xF0;
constexpr std::uint8_t kForeignMark = 0xFB;
constexpr std::uint8_t kForeignEnd = 0x02; // below every byte of a collation key
constexpr std::uint8_t kBelowKnown = 0x03;

void AppendWeight(std::string& out, std::uint16_t weight) {
    if (weight > 0xFF)
        out.push_back(static_cast<char>(weight >> 8));
    out.push_back(static_cast<char>(weight & 0xFF));
}

// Builds a key in the layout of Access's index keys: the primary weights, the text's end,
// then the accents up to the last accented character.
class TKeyBuilder {
public:
    explicit TKeyBuilder(std::string& out) : FOut(out) {}

    void Add(std::uint16_t weight) {
        AppendWeight(FOut, weight);
        ++FWeighed;
    }

    void AddAccented(std::uint16_t weight) {
        AppendWeight(FOut, weight);
        FAccents.append(FWeighed - FAccents.size(), static_cast<char>(kNoAccent));
        FAccents.push_back(static_cast<char>(kForeignAccent));
        ++FWeighed;
    }

    void AddForeign(std::uint16_t before, std::string_view collationWeight) {
        if (before)
            AppendWeight(FOut, before);
        else
            FOut.push_back(static_cast<char>(kBelowKnown));
        FOut.push_back(static_cast<char>(kForeignMark));
        FOut += collationWeight;
        FOut.push_back(static_cast<char>(kForeignEnd));
        ++FWeighed;
    }

    void Finish() {
        FOut.push_back(kEndText);
        while (!FAccents.empty() && static_cast<std::uint8_t>(FAccents.back()) <= kNoAccent)
            FAccents.pop_back();
        FOut += FAccents;
    }

private:
    std::string& FOut;
    std::string FAccents;     // one weight per weighted character up to the last accented one
    std::size_t FWeighed = 0; // characters with a primary weight so far
};

// The Unicode collation behind the characters the order does not know (ICU's root
// collation); one per thread, as ICU collators are not to be shared while they work.
class TUnicodeCollation {
public:
    TUnicodeCollation() {
        UErrorCode status = U_ZERO_ERROR;
        FCollator = ucol_open("", &status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("The Unicode collation cannot be opened: ") +
                                     u_errorName(status));
    }
    ~TUnicodeCollation() { ucol_close(FCollator); }

    //! The weight of the known character the collation puts last at or before text's
    //! primary weight (0 when it puts every known one after it).
    std::uint16_t KnownBefore(const std::string& primary) {
        if (FKnown.empty())
            for (std::uint32_t c = 0x20; c < 0x7F; ++c)
                if (KnownWeight(c) && !(c >= 'a' && c <= 'z'))
                    FKnown.emplace_back(
                        Key(std::u16string(1, static_cast<char16_t>(c)), UCOL_PRIMARY),
                        KnownWeight(c));
        std::uint16_t before = 0;
        std::string best;
        for (const auto& [key, weight] : FKnown)
            if (key <= primary && (before == 0 || key > best)) {
                before = weight;
                best = key;
            }
        return before;
    }
    TUnicodeCollation(const TUnicodeCollation&) = delete;
    TUnicodeCollation& operator=(const TUnicodeCollation&) = delete;

    //! The collation key of text at a strength, without its terminating zero.
    std::string Key(const std::u16string& text, UColAttributeValue strength) {
        ucol_setStrength(FCollator, strength);
        std::string key(64, '\0');
        for (;;) {
            const int32_t size = ucol_getSortKey(
                FCollator, reinterpret_cast<const UChar*>(text.data()),
                static_cast<int32_t>(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                static_cast<int32_t>(key.size()));
            if (size <= static_cast<int32_t>(key.size())) {
                key.resize(size > 0 ? static_cast<std::size_t>(size - 1) : 0);
                return key;
            }
            key.resize(static_cast<std::size_t>(size));
        }
    }

private:
    UCollator* FCollator = nullptr;
    std::vector<std::pair<std::string, std::uint16_t>> FKnown; // collation key, Access weight
};

TUnicodeCollation& UnicodeCollation() {
    thread_local TUnicodeCollation collation;
    return collation;
}

void AppendUtf16(std::u16string& out, std::uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// A character the order does not know: an accented form of a known letter weighs as that
// letter with an accent; anything else by the Unicode collation, placed among the known
// characters.
void AddForeign(TKeyBuilder& key, std::uint32_t c) {
    gunichar parts[8];
    const gsize count = g_unichar_fully_decompose(static_cast<gunichar>(c), FALSE, parts, 8);
    if (count > 1 && KnownWeight(parts[0])) {
        key.AddAccented(KnownWeight(parts[0]));
        return;
    }
    std::u16string text;
    AppendUtf16(text, c);
    TUnicodeCollation& collation = UnicodeCollation();
    const std::string primary = collation.Key(text, UCOL_PRIMARY);
    if (!primary.empty()) // a mark with no weight of its own counts only at the end
        key.AddForeign(collation.KnownBefore(primary), primary);
}

// Decodes UTF-8; a malformed byte stands for itself.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    const int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : 0;
    if (extra == 0 || static_cast<std::size_t>(extra) >= left) {
        ++at;
        return p[0];
    }
    std::uint32_t c = p[0] & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++at;
            return p[0];
        }
        c = c << 6 | (p[i] & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return c;
}

} // namespace

bool MdbGeneralSortKey(std::string_view utf16, bool ascending, std::string& out) {
    const std::size_t count = std::min(utf16.size() / 2, kMaxCharacters);
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<unsigned char>(utf16[2 * i + 1]) != 0 ||
            !KnownWeight(static_cast<unsigned char>(utf16[2 * i])))
            return false;
    const std::size_t start = out.size();
    TKeyBuilder key(out);
    for (std::size_t i = 0; i < count; ++i)
        key.Add(KnownWeight(static_cast<unsigned char>(utf16[2 * i])));
    key.Finish();
    MdbEndTextKey(out, start, ascending);
    return true;
}

void MdbEndTextKey(std::string& out, std::size_t start, bool ascending) {
    if (!ascending) {
        out.push_back('\0');
        for (std::size_t i = start; i < out.size(); ++i)
            out[i] = static_cast<char>(~out[i]);
    }
    out.push_back('\0');
}

void GeneralOrderKey(std::string_view utf8, std::string& out) {
    out.clear();
    // A letter and its accent written as two characters weigh as the one character.
    std::string composed;
    if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) != 0; })) {
        if (gchar* normal =
                g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFC)) {
            composed = normal;
            g_free(normal);
            utf8 = composed;
        }
    }
    TKeyBuilder key(out);
    bool foreign = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::uint32_t c = NextCodePoint(utf8, at);
        if (const std::uint16_t weight = KnownWeight(c)) {
            key.Add(weight);
        } else {
            AddForeign(key, c);
            foreign = true;
        }
    }
    key.Finish();
    if (!foreign)
        return;
    // Texts alike so far may still differ in what only the Unicode collation tells apart
    // (accents on letters it alone knows); letter case never counts.
    std::u16string text;
    for (std::size_t at = 0; at < utf8.size();)
        AppendUtf16(text, NextCodePoint(utf8, at));
    out.push_back('\0');
    out += UnicodeCollation().Key(text, UCOL_SECONDARY);
}

int CompareGeneralOrder(std::string_view a, std::string_view b) {
    thread_local std::string left;
    thread_local std::string right;
    GeneralOrderKey(a, left);
    GeneralOrderKey(b, right);
    const int order = left.compare(right);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace tabulex
