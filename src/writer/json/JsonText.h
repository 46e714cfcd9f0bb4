#pragma once

#include "writer/xml/XmlText.h"

#include <optional>
#include <string>
#include <string_view>

namespace tabulex {

//! Writes texts as JSON strings (RFC 8259) that read back as the original text, whatever it
//! holds: '"' and "\" are escaped, control characters become \b, \t, \n, \f, \r or \u00XX,
//! a malformed UTF-8 byte (also an encoded lone surrogate) becomes U+FFFD, and a character the
//! file's code page cannot hold is written as a \u escape (a surrogate pair beyond U+FFFF)
//! instead of turning into "?".
class TJsonEscaper {
public:
    explicit TJsonEscaper(std::string_view encodingName) : FFit(encodingName) {}

    //! Appends the value between double quotes.
    void AppendString(std::string_view value, std::string& out);

private:
    void AppendOther(char32_t cp, std::string& out);

    TCharsetFit FFit;
};

//! Whether the text is a number as JSON writes it: "-"?, digits without a leading zero,
//! an optional fraction and an optional exponent.
bool IsJsonNumber(std::string_view text);
//! A number text of the reader (written with the regional decimal separator) as a JSON
//! number, or nothing when it is none ("1,5" with "," as separator gives "1.5").
std::optional<std::string> JsonNumberText(std::string_view value,
                                          std::string_view decimalSeparator);
//! "true" or "false" for the Boolean words a reader gives ("True", "False", "Yes", "No",
//! "-1", "1", "0", any letter case), or nothing for any other text.
std::optional<std::string_view> JsonBooleanText(std::string_view value);

} // namespace tabulex
