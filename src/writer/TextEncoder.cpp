#include "writer/TextEncoder.h"

#include "platform/CodePage.h"

#include <cctype>
#include <stdexcept>
#include <utility>

namespace tabulex {

namespace {

//! The name in lower case without blanks, "-", "_" and "+".
std::string AliasKey(std::string_view name) {
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_' && c != '+')
            key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return key;
}

} // namespace

std::string CanonicalEncodingName(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> aliases[] = {
        {"ansi", "ANSI"},
        {"utf8", "UTF-8"},
        {"utf8bom", "UTF-8 + BOM"},
        {"utf8withbom", "UTF-8 + BOM"},
        {"utf8sig", "UTF-8 + BOM"},
        {"unicode", "Unicode"},
        {"utf16", "Unicode"},
        {"utf16le", "Unicode"},
        {"ucs2", "Unicode"},
        {"unicodebigendian", "Unicode Big Endian"},
        {"bigendianunicode", "Unicode Big Endian"},
        {"utf16be", "Unicode Big Endian"},
    };
    const std::string key = AliasKey(name);
    for (const auto& [alias, canonical] : aliases)
        if (key == alias)
            return std::string(canonical);
    throw std::runtime_error("Unknown encoding \"" + std::string(name) +
                             "\": use ANSI, UTF-8, UTF-8 + BOM, Unicode or Unicode Big Endian");
}

namespace {

TTextEncoder::TTarget TargetOf(std::string_view name) {
    if (name == "ANSI")
        return TTextEncoder::TTarget::Ansi;
    if (name.find("UTF-8") != std::string_view::npos)
        return TTextEncoder::TTarget::Utf8;
    if (name == "Unicode Big Endian")
        return TTextEncoder::TTarget::Utf16BE;
    return TTextEncoder::TTarget::Utf16LE;
}

std::string_view BomOf(std::string_view name) {
    if (name == "UTF-8 + BOM")
        return "\xEF\xBB\xBF";
    if (name == "Unicode")
        return "\xFF\xFE";
    if (name == "Unicode Big Endian")
        return "\xFE\xFF";
    return {};
}

void PutUnit(std::string& out, std::uint16_t unit, bool bigEndian) {
    char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out.push_back(hi);
        out.push_back(lo);
    } else {
        out.push_back(lo);
        out.push_back(hi);
    }
}

// Decodes one UTF-8 sequence at text[i]; returns the code point and advances i.
// Malformed input yields U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = length == 1 ? b0 : b0 & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    i += length;
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

} // namespace

void AppendUtf16(std::string_view utf8, std::string& out, bool bigEndian) {
    out.reserve(out.size() + utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            PutUnit(out, c, bigEndian);
            ++i;
            continue;
        }
        char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            PutUnit(out, static_cast<std::uint16_t>(0xD800 + (cp >> 10)), bigEndian);
            PutUnit(out, static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
        } else {
            PutUnit(out, static_cast<std::uint16_t>(cp), bigEndian);
        }
    }
}

TTextEncoder::TTextEncoder(std::string_view encodingName)
    : FTarget(TargetOf(encodingName)), FBom(BomOf(encodingName)) {
    if (FTarget == TTarget::Ansi)
        FAnsi = std::make_unique<TCodePageConverter>(AnsiCodePage());
}

TTextEncoder::~TTextEncoder() = default;

void TTextEncoder::Encode(std::string_view utf8, std::string& out) {
    switch (FTarget) {
    case TTarget::Utf8:
        out.append(utf8);
        break;
    case TTarget::Ansi:
        FAnsi->FromUtf8(utf8, out);
        break;
    case TTarget::Utf16LE:
        AppendUtf16(utf8, out, false);
        break;
    case TTarget::Utf16BE:
        AppendUtf16(utf8, out, true);
        break;
    }
}

std::int64_t TTextEncoder::UnmappableCount() const {
    return FAnsi ? FAnsi->UnmappableCount() : 0;
}

std::string TTextEncoder::CodePage() const {
    return FAnsi ? FAnsi->CodePage() : std::string();
}

} // namespace tabulex
