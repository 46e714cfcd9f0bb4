#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tabulex {

class TCodePageConverter;

//! Turns the program's UTF-8 text into the bytes of one of the text-file encodings:
//! "ANSI", "UTF-8", "UTF-8 + BOM", "Unicode" (UTF-16 LE) and "Unicode Big Endian".
class TTextEncoder {
public:
    enum class TTarget { Ansi, Utf8, Utf16LE, Utf16BE };

    explicit TTextEncoder(std::string_view encodingName);
    ~TTextEncoder();

    //! The byte-order mark, chosen by the exact encoding name.
    std::string_view Bom() const { return FBom; }
    TTarget Target() const { return FTarget; }
    //! Appends the encoded form of utf8 to out.
    void Encode(std::string_view utf8, std::string& out);
    //! Characters the ANSI code page could not hold, written as "?".
    std::int64_t UnmappableCount() const;
    //! The code page that "ANSI" stands for, e.g. "CP1252"; empty for the other encodings.
    std::string CodePage() const;

private:
    TTarget FTarget;
    std::string_view FBom;
    std::unique_ptr<TCodePageConverter> FAnsi;
};

//! The encoding's own name for a name written in any letter case or a usual alias:
//! "utf8", "UTF-8" give "UTF-8"; "utf-8-bom" "UTF-8 + BOM"; "utf-16", "UTF-16LE" "Unicode";
//! "UTF-16BE" "Unicode Big Endian"; "ansi" "ANSI". Throws, naming the encodings there are,
//! for any other name.
std::string CanonicalEncodingName(std::string_view name);

//! Appends utf8 as UTF-16 code units; invalid bytes become U+FFFD.
void AppendUtf16(std::string_view utf8, std::string& out, bool bigEndian);

} // namespace tabulex
