#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulex {

//! The process-wide "ANSI" code page as an iconv name, e.g. "CP1252". Until it is set, the
//! default for the environment's locale language.
const std::string& AnsiCodePage();
//! Accepts iconv names ("CP1251", "windows-1250") and bare Windows numbers ("1252"); throws
//! for a code page iconv does not know. Meant for start-up, before other threads run.
void SetAnsiCodePage(const std::string& name);
//! The Windows default for a locale language ("en", "ru", "ja", ...): CP1252, CP1251, CP932...
//! Also takes full locale names ("zh_TW.UTF-8", "sr_RS@latin") where the territory matters.
std::string DefaultCodePageForLanguage(std::string_view language);
//! The locale the environment names for a category variable ("LC_CTYPE"): LC_ALL, then the
//! variable, then LANG; "C" when none is set.
std::string EnvironmentLocaleName(const char* categoryVariable);

//! True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
//! U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
//! Decodes the bytes of a text file: a BOM (UTF-8, UTF-16 LE/BE) first, then UTF-8 as is,
//! else the ANSI code page.
std::string DecodeTextBytes(std::string_view bytes);

//! Converts UTF-8 text to and from one code page. Characters the page cannot hold become
//! "?" and are counted; the count is never lost silently.
class TCodePageConverter {
public:
    explicit TCodePageConverter(const std::string& codePage);
    ~TCodePageConverter();
    TCodePageConverter(const TCodePageConverter&) = delete;
    TCodePageConverter& operator=(const TCodePageConverter&) = delete;

    const std::string& CodePage() const { return FCodePage; }
    //! Appends the encoded form of utf8 to out. Invalid UTF-8 bytes also become "?" and count.
    void FromUtf8(std::string_view utf8, std::string& out);
    //! Decodes text of this code page into UTF-8; undecodable bytes become U+FFFD.
    std::string ToUtf8(std::string_view bytes);
    //! Characters replaced by "?" since construction.
    std::int64_t UnmappableCount() const { return FUnmappable; }

private:
    void Encode(const char* in, std::size_t size, std::string& out);
    void BuildSingleByteTable();
    void EncodeWithTable(std::string_view utf8, std::string& out);
    char32_t ByteOf(char32_t codePoint) const;
    std::string FCodePage;
    void* FToPage = nullptr;
    void* FFromPage = nullptr;
    std::int64_t FUnmappable = 0;
    //! "?" in this code page (two bytes in UTF-16).
    std::string FQuestion;
    //! Whether ASCII bytes stand for themselves, so ASCII runs can be copied unconverted.
    bool FAsciiCompatible = false;
    //! For single-byte pages, the byte of each character above ASCII, so that the common
    //! characters need no iconv call: below U+0100 by index (0 for none), above by search.
    bool FSingleByte = false;
    std::array<unsigned char, 256> FLowBytes{};
    std::vector<std::pair<char32_t, unsigned char>> FHighBytes;
};

} // namespace tabulex
