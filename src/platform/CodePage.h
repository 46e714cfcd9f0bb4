#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulex {

//! The process-wide "ANSI" code page as an iconv name, e.g. "CP1252".
const std::string& AnsiCodePage();
void SetAnsiCodePage(const std::string& name);
//! The Windows default for a locale language ("en", "ru", "ja", ...): CP1252, CP1251, CP932...
std::string DefaultCodePageForLanguage(std::string_view language);

//! Converts UTF-8 text to and from one code page. Characters the page cannot hold become
//! "?" and are counted; the count is never lost silently.
class TCodePageConverter {
public:
    explicit TCodePageConverter(const std::string& codePage);
    ~TCodePageConverter();
    TCodePageConverter(const TCodePageConverter&) = delete;
    TCodePageConverter& operator=(const TCodePageConverter&) = delete;

    const std::string& CodePage() const { return FCodePage; }
    //! Appends the encoded form of utf8 to out.
    void FromUtf8(std::string_view utf8, std::string& out);
    //! Decodes text of this code page into UTF-8; undecodable bytes become U+FFFD.
    std::string ToUtf8(std::string_view bytes);
    //! Characters replaced by "?" since construction.
    std::int64_t UnmappableCount() const { return FUnmappable; }

private:
    std::string FCodePage;
    void* FToPage = nullptr;
    void* FFromPage = nullptr;
    std::int64_t FUnmappable = 0;
};

} // namespace tabulex
