#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tabulex {

class TCodePageConverter;
struct TMarkupSpecials;

//! The characters XML 1.0 allows in a document: tab, LF, CR and U+0020 on, without the
//! surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(char32_t cp);
bool IsXmlNameStartChar(char32_t cp);
bool IsXmlNameChar(char32_t cp);

//! Tells which characters the output file's encoding can hold. The Unicode encodings hold
//! all; "ANSI" holds what its code page maps. Writers spell the others as character
//! references or escapes, which read back as the original character, instead of letting the
//! code page turn them into "?".
class TCharsetFit {
public:
    explicit TCharsetFit(std::string_view encodingName);
    ~TCharsetFit();
    TCharsetFit(const TCharsetFit&) = delete;
    TCharsetFit& operator=(const TCharsetFit&) = delete;

    //! True for every ASCII character and for those the code page maps.
    bool Holds(char32_t cp);
    bool HoldsAll() const { return !FPage; }

private:
    std::unique_ptr<TCodePageConverter> FPage;
    std::unordered_map<char32_t, bool> FCache;
    std::string FScratch;
};

//! Writes values and names into XML and HTML so that the document stays well-formed and
//! every value reads back as it was:
//! - "&", "<", ">", "'" and '"' become "&amp;", "&lt;", "&gt;", "&apos;" and "&quot;" (HTML
//!   leaves the apostrophe, which needs no escape in element text);
//! - a character XML 1.0 does not allow (control characters other than tab, CR and LF,
//!   U+FFFE, U+FFFF) and every malformed UTF-8 byte become U+FFFD, the replacement
//!   character; no reference could carry them, since XML 1.0 forbids them even as references;
//! - in attribute values tab, CR and LF become "&#9;", "&#13;" and "&#10;", because a parser
//!   turns them into blanks otherwise;
//! - a character the file's code page cannot hold becomes a hexadecimal character reference
//!   ("&#x1F600;").
class TMarkupEscaper {
public:
    enum class TDialect { Xml, Html };

    TMarkupEscaper(std::string_view encodingName, TDialect dialect = TDialect::Xml);

    void AppendText(std::string_view value, std::string& out);
    void AppendAttribute(std::string_view value, std::string& out);
    //! A CDATA section's content: the value unchanged, except that "]]>" is split over two
    //! sections ("]]" ends one, ">" starts the next) and characters the code page cannot hold
    //! leave the section for a character reference.
    void AppendCData(std::string_view value, std::string& out);
    //! The name made a valid XML name, as documented at XmlName.
    std::string Name(std::string_view name);

private:
    void AppendEscaped(std::string_view value, std::string& out, const TMarkupSpecials& table);
    void AppendOther(char32_t cp, std::string& out);

    TCharsetFit FFit;
    TDialect FDialect;
};

//! A valid XML 1.0 name (also free of ":", which would name an undeclared namespace) made
//! from any text, by these rules:
//! 1. every character that may not stand in a name, that the code page cannot hold, or
//!    that is malformed UTF-8, becomes "_" (so "Order Date" gives "Order_Date");
//! 2. a name whose first character may stand inside but not at the start of a name (a digit,
//!    "-", ".") gets "_" in front ("2020" gives "_2020");
//! 3. a name that begins with "xml" in any letter case, a prefix XML reserves, gets "_" in
//!    front ("xmlData" gives "_xmlData");
//! 4. an empty name becomes "_".
//! A name that is valid already is returned unchanged.
std::string XmlName(std::string_view name, TCharsetFit& fit);

//! The name the XML declaration gives for a file encoding: the code page's registered
//! charset name for "ANSI" (windows-1252 for CP1252, Windows-31J for CP932, ...), "UTF-8" for
//! the UTF-8 encodings, "UTF-16" for the two with a byte-order mark and "UTF-16LE" for any
//! other name (written little-endian without a byte-order mark).
std::string XmlEncodingName(std::string_view encodingName);
//! The registered charset name of an iconv code page name ("CP1252" gives "windows-1252").
std::string CharsetNameOfCodePage(std::string_view codePage);

} // namespace tabulex
