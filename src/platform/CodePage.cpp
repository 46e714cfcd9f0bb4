/*
 * Converts text between UTF-8 and code pages through iconv and keeps the process-wide ANSI code
 * page, which is derived from the environment locale on first use. TCodePageConverter holds one
 * iconv descriptor for each direction. RunIconv drives both directions and hands each bad spot to
 * a per-call handler, which chooses how many bytes to skip and what to write in their place. For
 * ASCII-compatible single-byte pages, the constructor builds a lookup table so that FromUtf8 calls
 * iconv only for characters the table lacks.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace tabulex {

namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

// Lowercases ASCII letters only; every other byte passes through unchanged.
std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Removes spaces and tabs, uppercases ASCII letters, and prefixes "CP" to all-digit names. For
// example, "1252" becomes "CP1252" and "windows-1250" becomes "WINDOWS-1250". An empty or
// all-blank name stays empty.
std::string NormalizeCodePageName(const std::string& name) {
    std::string result;
    for (char c : name)
        if (c != ' ' && c != '\t')
            result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (!result.empty() &&
        std::all_of(result.begin(), result.end(), [](char c) { return c >= '0' && c <= '9'; }))
        result = "CP" + result;
    return result;
}

// iconv_open signals failure with (iconv_t)-1. The message quotes the caller's own spelling rather
// than the normalized one.
iconv_t OpenIconv(const char* to, const char* from, const std::string& codePage) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("Unknown code page \"" + codePage + "\"");
    return cd;
}

// Length of the ASCII prefix; eight bytes at a time since most text is plain ASCII.
std::size_t AsciiPrefix(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        // memcpy avoids an unaligned read. Any high bit in the word stops the fast loop, and the
        // byte loop below then finds the exact position.
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    return i;
}

// Length of the well-formed UTF-8 sequence at p, or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t n) {
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 never lead a well-formed sequence. The narrowed second-byte ranges after E0, ED,
    // F0 and F4, and the rejection of F5 and above, exclude overlong forms, surrogates and values
    // past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as malformed.
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    // Only the second byte has a lead-dependent range; later bytes just need the 10xxxxxx pattern.
    for (std::size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// Runs iconv over the whole input; onError decides how many input bytes to skip and what to
// write in their place.
template <typename OnError>
void RunIconv(iconv_t cd, const char* in, std::size_t size, std::string& out, OnError onError) {
    // Appends after whatever out already holds, starting with a guess of twice the input size plus
    // 16.
    std::size_t used = out.size();
    out.resize(used + size * 2 + 16);
    char* inp = const_cast<char*>(in);
    std::size_t inLeft = size;
    // Once all input is converted, one more call with null input flushes any pending shift state.
    // The loop ends when that flush succeeds.
    bool flushing = false;
    for (;;) {
        char* outp = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t rc = flushing ? ::iconv(cd, nullptr, nullptr, &outp, &outLeft)
                                  : ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
        // errno is saved at once because the resize and the handler calls below may change it.
        int error = errno;
        // The write position is recomputed from outLeft, and outp is taken again from out.data()
        // each pass, because a resize may move the buffer.
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
            continue;
        }
        if (error == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ (an invalid sequence) and EINVAL (an incomplete one at the end) go to the
        // handler. Any error while flushing, and every other errno, is fatal.
        if (flushing || (error != EILSEQ && error != EINVAL))
            throw std::runtime_error(std::string("Text conversion failed: ") +
                                     std::strerror(error));
        std::string_view replacement;
        // The handler sees the input from the failing byte on. The handlers in this file return
        // between 1 and inLeft bytes, which keeps the loop moving forward.
        std::size_t skip = onError(inp, inLeft, replacement);
        if (out.size() - used < replacement.size() + 16)
            out.resize(out.size() * 2 + replacement.size() + 16);
        std::memcpy(out.data() + used, replacement.data(), replacement.size());
        used += replacement.size();
        inp += skip;
        inLeft -= skip;
    }
    out.resize(used);
}

// Built on first use from the LC_CTYPE locale of the environment.
struct TCodePageState {
    std::string Name;
    TCodePageState() : Name(DefaultCodePageForLanguage(EnvironmentLocaleName("LC_CTYPE"))) {}
};

// A function-local static, so the locale lookup runs once, on the first call.
TCodePageState& CodePageState() {
    static TCodePageState state;
    return state;
}

bool InList(std::string_view language, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), language) != list.end();
}

} // namespace

std::string EnvironmentLocaleName(const char* categoryVariable) {
    // LC_ALL overrides the category variable, which overrides LANG. A set but empty variable
    // counts as unset.
    for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "C";
}

// Example: "sr_RS@latin" gives modifier "latin", territory "rs" and language "sr", hence CP1250.
// "zh_TW.UTF-8" loses ".utf-8" and yields territory "tw", hence CP950. The modifier is cut before
// the codeset because "@" follows it.
std::string DefaultCodePageForLanguage(std::string_view locale) {
    std::string name = Lower(locale);
    std::string modifier;
    if (auto at = name.find('@'); at != std::string::npos) {
        modifier = name.substr(at + 1);
        name.resize(at);
    }
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    std::string territory;
    // Accepting "-" as well lets tags such as "zh-Hant" yield the territory "hant".
    if (auto sep = name.find_first_of("_-"); sep != std::string::npos) {
        territory = name.substr(sep + 1);
        name.resize(sep);
    }
    const std::string& lang = name;
    if (lang == "zh")
        return InList(territory, {"tw", "hk", "mo", "hant"}) ? "CP950" : "CP936";
    if (lang == "sr")
        return (modifier == "latin" || territory == "latn") ? "CP1250" : "CP1251";
    if (lang == "uz")
        return (modifier == "cyrillic" || territory == "cyrl") ? "CP1251" : "CP1254";
    if (lang == "az")
        return (modifier == "cyrillic" || territory == "cyrl") ? "CP1251" : "CP1254";
    if (InList(lang, {"cs", "hu", "pl", "ro", "sk", "sl", "hr", "bs", "sq", "tk"}))
        return "CP1250";
    if (InList(lang, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "ba", "mn", "sah", "tg"}))
        return "CP1251";
    if (lang == "el")
        return "CP1253";
    if (lang == "tr")
        return "CP1254";
    if (lang == "he" || lang == "iw" || lang == "yi")
        return "CP1255";
    if (InList(lang, {"ar", "fa", "ur", "ps", "ug", "ckb", "sd"}))
        return "CP1256";
    if (InList(lang, {"lt", "lv", "et"}))
        return "CP1257";
    if (lang == "vi")
        return "CP1258";
    if (lang == "th")
        return "CP874";
    if (lang == "ja")
        return "CP932";
    if (lang == "ko")
        return "CP949";
    // Every unlisted language falls back to CP1252, including "C", "POSIX" and "en".
    return "CP1252";
}

// Returns a reference to the shared state, so a later SetAnsiCodePage changes what earlier callers
// see through it.
const std::string& AnsiCodePage() {
    return CodePageState().Name;
}

namespace {
// The code pages DefaultCodePageForLanguage gives, all of which glibc's converter has:
// opening one only to check its name loaded a converter module at every start.
bool IsLanguageDefault(std::string_view name) {
    static constexpr std::string_view kNames[] = {"CP874",  "CP932",  "CP936",  "CP949",  "CP950",
                                                  "CP1250", "CP1251", "CP1252", "CP1253", "CP1254",
                                                  "CP1255", "CP1256", "CP1257", "CP1258"};
    // Compares after normalization, so "1252" and "cp1252" both match without opening iconv.
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}
} // namespace

void SetAnsiCodePage(const std::string& name) {
    std::string normalized = NormalizeCodePageName(name);
    if (normalized.empty())
        throw std::runtime_error("Unknown code page \"" + name + "\"");
    // Other names are validated by opening one descriptor and closing it. A name that fails throws
    // before the state changes, so the previous page stays in effect.
    if (!IsLanguageDefault(normalized))
        iconv_close(OpenIconv(normalized.c_str(), "UTF-8", name));
    CodePageState().Name = normalized;
}

// Alternates between skipping an ASCII run and checking one multi-byte sequence. Empty input is
// valid.
bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        i += AsciiPrefix(reinterpret_cast<const char*>(p + i), n - i);
        if (i == n)
            break;
        std::size_t length = Utf8SequenceLength(p + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string DecodeTextBytes(std::string_view bytes) {
    // The UTF-8 branch drops its three BOM bytes and returns the rest without validating it. The
    // two UTF-16 branches decode through the converter named in each.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return TCodePageConverter("UTF-16LE").ToUtf8(bytes.substr(2));
    if (bytes.starts_with("\xFE\xFF"))
        return TCodePageConverter("UTF-16BE").ToUtf8(bytes.substr(2));
    // Empty input passes this check and comes back empty.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    // Each call builds a new converter, which opens two iconv descriptors and, for single-byte
    // pages, builds the table.
    return TCodePageConverter(AnsiCodePage()).ToUtf8(bytes);
}

// The destructor does not run when a constructor throws, so if the second open fails, the first
// descriptor is closed here by hand.
TCodePageConverter::TCodePageConverter(const std::string& codePage)
    : FCodePage(NormalizeCodePageName(codePage)) {
    FToPage = OpenIconv(FCodePage.c_str(), "UTF-8", codePage);
    try {
        FFromPage = OpenIconv("UTF-8", FCodePage.c_str(), codePage);
    } catch (...) {
        iconv_close(static_cast<iconv_t>(FToPage));
        throw;
    }
    std::string ascii;
    // Holds bytes 1 through 127.
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    // Makes either probe below throw at its first unconvertible byte.
    auto fail = [](const char*, std::size_t, std::string_view&) -> std::size_t {
        throw std::runtime_error("Code page cannot hold ASCII");
    };
    try {
        RunIconv(static_cast<iconv_t>(FToPage), "?", 1, FQuestion, fail);
        std::string encoded;
        RunIconv(static_cast<iconv_t>(FToPage), ascii.data(), ascii.size(), encoded, fail);
        // Compatible only when all 127 bytes encode to themselves. A page that encodes ASCII in
        // two bytes per character, such as UTF-16, fails this test.
        FAsciiCompatible = encoded == ascii;
    } catch (const std::exception&) {
        FQuestion.assign(1, '?');
        FAsciiCompatible = false;
    }
    if (FAsciiCompatible)
        BuildSingleByteTable();
}

// Decodes each byte from 0x80 to 0xFF on its own. The two extra iconv calls flush and reset the
// decoder so that no state carries over to the next byte. Bytes the page leaves undefined (EILSEQ)
// are skipped.
void TCodePageConverter::BuildSingleByteTable() {
    auto from = static_cast<iconv_t>(FFromPage);
    auto to = static_cast<iconv_t>(FToPage);
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        char decoded[16];
        char* inp = &in;
        char* outp = decoded;
        std::size_t inLeft = 1, outLeft = sizeof decoded;
        std::size_t rc = ::iconv(from, &inp, &inLeft, &outp, &outLeft);
        int error = errno;
        ::iconv(from, nullptr, nullptr, &outp, &outLeft);
        ::iconv(from, nullptr, nullptr, nullptr, nullptr);
        if (rc == static_cast<std::size_t>(-1)) {
            // Returning here leaves FSingleByte false, so any entries already stored are never
            // consulted.
            if (error == EINVAL) // a lead byte: a multi-byte page, which iconv handles alone
                return;
            continue;
        }
        auto length = static_cast<std::size_t>(outp - decoded);
        const auto* u = reinterpret_cast<const unsigned char*>(decoded);
        // Keeps only bytes that decode to exactly one character above ASCII.
        if (length < 2 || Utf8SequenceLength(u, length) != length)
            continue;
        // Kept only when iconv encodes the character back to the same byte.
        std::string back;
        try {
            // The handler throws int for any character the page cannot hold; the encoder is then
            // reset and the byte is skipped.
            RunIconv(to, decoded, length, back,
                     [](const char*, std::size_t, std::string_view&) -> std::size_t { throw 0; });
        } catch (int) {
            ::iconv(to, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        // The round trip makes the table produce exactly the bytes iconv would.
        if (back.size() != 1 || back[0] != in)
            continue;
        // For example, C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        char32_t cp = length == 2   ? ((u[0] & 0x1F) << 6) | (u[1] & 0x3F)
                      : length == 3 ? ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F)
                                    : ((u[0] & 0x07) << 18) | ((u[1] & 0x3F) << 12) |
                                          ((u[2] & 0x3F) << 6) | (u[3] & 0x3F);
        // Zero can mean "no byte" because every stored byte is 0x80 or above.
        if (cp < 0x100)
            FLowBytes[cp] = static_cast<unsigned char>(b);
        else
            FHighBytes.emplace_back(cp, static_cast<unsigned char>(b));
    }
    // Sorted by code point so that ByteOf can use a binary search.
    std::sort(FHighBytes.begin(), FHighBytes.end());
    FSingleByte = true;
}

// Returns 0 for a code point the table lacks.
char32_t TCodePageConverter::ByteOf(char32_t codePoint) const {
    if (codePoint < 0x100)
        return FLowBytes[codePoint];
    auto it = std::lower_bound(FHighBytes.begin(), FHighBytes.end(),
                               std::pair<char32_t, unsigned char>(codePoint, 0));
    return (it != FHighBytes.end() && it->first == codePoint) ? it->second : 0;
}

// Walks the UTF-8 text, copying ASCII bytes and looking up two- and three-byte characters in the
// table. Anything else goes, one unit at a time, through Encode.
void TCodePageConverter::EncodeWithTable(std::string_view utf8, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    // One byte out per character, and every character takes at least one byte in.
    std::size_t used = out.size();
    out.resize(used + n);
    char* dst = out.data() + used;
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            *dst++ = static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length = Utf8SequenceLength(p + i, n - i);
        char32_t cp = 0;
        if (length == 2)
            cp = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
        else if (length == 3)
            cp = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
        // cp stays 0 for four-byte and malformed sequences, and ByteOf gives 0 for characters the
        // table lacks. Both cases take the iconv path below.
        if (char32_t byte = cp ? ByteOf(cp) : 0) {
            *dst++ = static_cast<char>(byte);
            i += length;
            continue;
        }
        // Rare: a character the table lacks; iconv decides, or counts it as "?".
        std::size_t skip = length == 0 ? 1 : length;
        // Trims out to the bytes written so far, because Encode appends at out.size().
        out.resize(static_cast<std::size_t>(dst - out.data()));
        Encode(reinterpret_cast<const char*>(p + i), skip, out);
        i += skip;
        used = out.size();
        // Makes room again for at most one byte per remaining input byte.
        out.resize(used + (n - i));
        dst = out.data() + used;
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
}

// A successful construction always leaves both descriptors open.
TCodePageConverter::~TCodePageConverter() {
    iconv_close(static_cast<iconv_t>(FToPage));
    iconv_close(static_cast<iconv_t>(FFromPage));
}

void TCodePageConverter::FromUtf8(std::string_view utf8, std::string& out) {
    const char* p = utf8.data();
    std::size_t n = utf8.size();
    // Only the leading ASCII run is copied here. After the first non-ASCII byte, the table path
    // handles ASCII inline, while Encode passes everything to iconv.
    if (FAsciiCompatible) {
        std::size_t ascii = AsciiPrefix(p, n);
        out.append(p, ascii);
        if (ascii == n)
            return;
        p += ascii;
        n -= ascii;
    }
    if (FSingleByte)
        EncodeWithTable(std::string_view(p, n), out);
    else
        Encode(p, n, out);
}

// Every error adds one to FUnmappable and writes this page's "?". A sequence cut off at the end of
// the input gives length 0, so one byte is skipped.
void TCodePageConverter::Encode(const char* in, std::size_t size, std::string& out) {
    RunIconv(static_cast<iconv_t>(FToPage), in, size, out,
             [this](const char* at, std::size_t left, std::string_view& replacement) {
                 // A well-formed character the page lacks is skipped whole; a malformed byte
                 // is skipped alone. Either way the reader sees one "?" per skipped unit.
                 std::size_t length =
                     Utf8SequenceLength(reinterpret_cast<const unsigned char*>(at), left);
                 ++FUnmappable;
                 replacement = FQuestion;
                 return length == 0 ? std::size_t{1} : length;
             });
}

std::string TCodePageConverter::ToUtf8(std::string_view bytes) {
    // Input that is all ASCII on an ASCII-compatible page is returned as is.
    if (FAsciiCompatible && AsciiPrefix(bytes.data(), bytes.size()) == bytes.size())
        return std::string(bytes);
    // Skips input in units the size of "?" in this page, capped at 4. For UTF-16 that is 2 bytes
    // per replacement, and min(unit, left) also consumes a lone trailing byte. Bytes replaced here
    // do not add to FUnmappable.
    std::size_t unit = std::clamp<std::size_t>(FQuestion.size(), 1, 4);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    RunIconv(static_cast<iconv_t>(FFromPage), bytes.data(), bytes.size(), out,
             [unit](const char*, std::size_t left, std::string_view& replacement) {
                 replacement = kReplacementChar;
                 return std::min(unit, left);
             });
    return out;
}

} // namespace tabulex
