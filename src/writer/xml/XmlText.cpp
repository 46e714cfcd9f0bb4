/*
 * Escapes text for XML and HTML output, and builds XML names and encoding labels. TMarkupEscaper
 * copies plain byte runs unchanged and stops at bytes flagged in one of four prebuilt tables (text
 * or attribute, XML or HTML). There it writes an entity for a markup character, or handles a
 * non-ASCII or control character on its own. Characters XML forbids become the replacement
 * character. TCharsetFit then decides whether a character can be written literally in the target
 * encoding, and those it rejects become numeric references.
 */
#include "writer/xml/XmlText.h"

#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace tabulex {

namespace {

bool InRange(char32_t cp, char32_t low, char32_t high) {
    return cp >= low && cp <= high;
}

void AppendReference(char32_t cp, std::string& out) {
    char text[16];
    // U+00E9 gives "&#xE9;". The largest code point gives "&#x10FFFF;", 10 characters plus the
    // terminator, which fits in 16.
    int length = std::snprintf(text, sizeof text, "&#x%X;", static_cast<unsigned>(cp));
    out.append(text, static_cast<std::size_t>(length));
}

bool IsAllowedControl(unsigned char b) {
    // These are the only characters below 0x20 that XML allows.
    return b == '\t' || b == '\n' || b == '\r';
}

} // namespace

//! The escapes of one context, and the bytes at which a plain run of a value ends: those
//! with an escape, disallowed control characters and the start of every non-ASCII character.
struct TMarkupSpecials {
    std::array<std::string_view, 128> Text{};
    std::array<bool, 256> Stop{};
};

namespace {

TMarkupSpecials MakeSpecials(bool attribute, bool html) {
    TMarkupSpecials table;
    table.Text['&'] = "&amp;";
    table.Text['<'] = "&lt;";
    table.Text['>'] = "&gt;";
    table.Text['"'] = "&quot;";
    // The HTML tables leave the apostrophe unescaped.
    if (!html)
        table.Text['\''] = "&apos;";
    // Inside attributes, these are written as references, because attribute-value normalization
    // would otherwise turn them into blanks.
    if (attribute) {
        table.Text['\t'] = "&#9;";
        table.Text['\n'] = "&#10;";
        table.Text['\r'] = "&#13;";
    }
    // A byte stops the run if it is 0x80 or above, so that a whole character gets decoded, if it
    // is a disallowed control, or if it has an escape.
    for (int b = 0; b < 256; ++b)
        table.Stop[b] = b >= 0x80 ||
                        (b < 0x20 && !IsAllowedControl(static_cast<unsigned char>(b))) ||
                        (b < 0x80 && !table.Text[b].empty());
    return table;
}

// These are built once, at static initialization, and shared by all escapers.
const TMarkupSpecials XmlTextSpecials = MakeSpecials(false, false);
const TMarkupSpecials XmlAttributeSpecials = MakeSpecials(true, false);
const TMarkupSpecials HtmlTextSpecials = MakeSpecials(false, true);
const TMarkupSpecials HtmlAttributeSpecials = MakeSpecials(true, true);

} // namespace

bool IsXmlChar(char32_t cp) {
    // Surrogates, 0xFFFE and 0xFFFF fall outside every range and are rejected.
    if (cp < 0x20)
        return IsAllowedControl(static_cast<unsigned char>(cp));
    return InRange(cp, 0x20, 0xD7FF) || InRange(cp, 0xE000, 0xFFFD) ||
           InRange(cp, 0x10000, 0x10FFFF);
}

bool IsXmlNameStartChar(char32_t cp) {
    return cp == ':' || cp == '_' || InRange(cp, 'A', 'Z') || InRange(cp, 'a', 'z') ||
           InRange(cp, 0xC0, 0xD6) || InRange(cp, 0xD8, 0xF6) || InRange(cp, 0xF8, 0x2FF) ||
           InRange(cp, 0x370, 0x37D) || InRange(cp, 0x37F, 0x1FFF) || InRange(cp, 0x200C, 0x200D) ||
           InRange(cp, 0x2070, 0x218F) || InRange(cp, 0x2C00, 0x2FEF) ||
           InRange(cp, 0x3001, 0xD7FF) || InRange(cp, 0xF900, 0xFDCF) ||
           InRange(cp, 0xFDF0, 0xFFFD) || InRange(cp, 0x10000, 0xEFFFF);
}

bool IsXmlNameChar(char32_t cp) {
    return IsXmlNameStartChar(cp) || cp == '-' || cp == '.' || InRange(cp, '0', '9') ||
           cp == 0xB7 || InRange(cp, 0x300, 0x36F) || InRange(cp, 0x203F, 0x2040);
}

TCharsetFit::TCharsetFit(std::string_view encodingName) {
    if (encodingName == "ANSI")
        FPage = std::make_unique<TCodePageConverter>(AnsiCodePage());
}

TCharsetFit::~TCharsetFit() = default;

bool TCharsetFit::Holds(char32_t cp) {
    // ASCII always fits. Without a code page, which means any encoding other than "ANSI", every
    // character is written literally.
    if (cp < 0x80 || !FPage)
        return true;
    // Each code point is converted only once. try_emplace inserts false, and added says whether
    // the entry still has to be filled.
    auto [it, added] = FCache.try_emplace(cp, false);
    if (added) {
        std::string utf8;
        AppendUtf8(utf8, cp);
        std::int64_t before = FPage->UnmappableCount();
        FScratch.clear();
        FPage->FromUtf8(utf8, FScratch);
        // If the converter's unmappable count rose while converting this one character, the page
        // lacks it.
        it->second = FPage->UnmappableCount() == before;
    }
    return it->second;
}

TMarkupEscaper::TMarkupEscaper(std::string_view encodingName, TDialect dialect)
    : FFit(encodingName), FDialect(dialect) {}

void TMarkupEscaper::AppendOther(char32_t cp, std::string& out) {
    if (!IsXmlChar(cp))
        cp = kReplacementChar;
    if (FFit.Holds(cp))
        AppendUtf8(out, cp);
    else
        AppendReference(cp, out);
}

void TMarkupEscaper::AppendEscaped(std::string_view value, std::string& out,
                                   const TMarkupSpecials& table) {
    std::size_t i = 0;
    while (i < value.size()) {
        std::size_t run = i;
        // This scans a run of bytes that need no treatment, so the run can be copied in one
        // append.
        while (i < value.size() && !table.Stop[static_cast<unsigned char>(value[i])])
            ++i;
        out.append(value.data() + run, i - run);
        if (i == value.size())
            break;
        auto b = static_cast<unsigned char>(value[i]);
        if (b < 0x80 && !table.Text[b].empty()) {
            out.append(table.Text[b]);
            ++i;
        } else {
            // A non-ASCII byte or disallowed control starts one character, which is decoded from
            // position i.
            AppendOther(NextCodePoint(value, i), out);
        }
    }
}

void TMarkupEscaper::AppendText(std::string_view value, std::string& out) {
    AppendEscaped(value, out, FDialect == TDialect::Html ? HtmlTextSpecials : XmlTextSpecials);
}

void TMarkupEscaper::AppendAttribute(std::string_view value, std::string& out) {
    AppendEscaped(value, out,
                  FDialect == TDialect::Html ? HtmlAttributeSpecials : XmlAttributeSpecials);
}

void TMarkupEscaper::AppendCData(std::string_view value, std::string& out) {
    std::size_t i = 0;
    while (i < value.size()) {
        auto b = static_cast<unsigned char>(value[i]);
        // A "]]>" inside the value would end the section. It is written as "]]", a section close
        // and reopen, then ">".
        if (b == ']' && value.substr(i, 3) == "]]>") {
            out.append("]]]]><![CDATA[>");
            i += 3;
        } else if (b >= 0x20 && b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
        } else {
            char32_t cp = NextCodePoint(value, i);
            if (!IsXmlChar(cp))
                cp = kReplacementChar;
            if (FFit.Holds(cp)) {
                AppendUtf8(out, cp);
            } else {
                // A reference cannot appear inside CDATA, so the section is closed, the reference
                // written, and a new section opened.
                out.append("]]>");
                AppendReference(cp, out);
                out.append("<![CDATA[");
            }
        }
    }
}

std::string TMarkupEscaper::Name(std::string_view name) {
    return XmlName(name, FFit);
}

std::string XmlName(std::string_view name, TCharsetFit& fit) {
    std::string result;
    result.reserve(name.size() + 1);
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = NextCodePoint(name, i);
        bool first = result.empty();
        // Colons, replacement characters, characters invalid in names and characters the encoding
        // lacks each become '_'. For example, "1st name" gives "_1st_name".
        if (cp == ':' || cp == kReplacementChar || !IsXmlNameChar(cp) || !fit.Holds(cp)) {
            result.push_back('_');
            continue;
        }
        if (first && !IsXmlNameStartChar(cp))
            result.push_back('_');
        AppendUtf8(result, cp);
    }
    // An empty result, or one starting with "xml" such as "xmlData", gets a leading '_'.
    if (result.empty() || StartsWithText(result, "xml"))
        result.insert(0, "_");
    return result;
}

std::string CharsetNameOfCodePage(std::string_view codePage) {
    std::string upper = UpperCase(codePage);
    std::string_view digits = upper;
    // Only the first matching prefix is removed. "cp1252" leaves "1252", which gives
    // "windows-1252", and "28592" gives "ISO-8859-2".
    for (std::string_view prefix : {"WINDOWS-", "CP", "MS"})
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            break;
        }
    int number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Any text that is not a whole number after the prefix, such as "Latin1", is returned as
    // given.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::string(codePage);
    if (number == 874 || (number >= 1250 && number <= 1258))
        return "windows-" + std::to_string(number);
    switch (number) {
    case 932:
        return "Windows-31J";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 437:
    case 850:
    case 852:
    case 866:
        return "IBM" + std::to_string(number);
    case 20866:
        return "KOI8-R";
    case 54936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    default:
        if (number >= 28591 && number <= 28599)
            return "ISO-8859-" + std::to_string(number - 28590);
        return std::string(codePage);
    }
}

std::string XmlEncodingName(std::string_view encodingName) {
    if (encodingName == "ANSI")
        return CharsetNameOfCodePage(AnsiCodePage());
    // Any name that contains "UTF-8" counts as UTF-8. Both "Unicode" names give "UTF-16", and
    // every other name gives "UTF-16LE".
    if (encodingName.find("UTF-8") != std::string_view::npos)
        return "UTF-8";
    if (encodingName == "Unicode" || encodingName == "Unicode Big Endian")
        return "UTF-16";
    return "UTF-16LE";
}

} // namespace tabulex
