/*
 * Wraps an expat parser so that subclasses read a package part through StartElement, EndElement
 * and Characters. The static callbacks get the object back from expat's user data, which the
 * constructor sets to this. The file also holds the text helpers for writing parts back:
 * XlsxEscape and AppendXlsxCellText escape for XML, the latter in the _xHHHH_ form that
 * UnescapeXlsxCellText reverses, and SetXlsxAttribute edits the raw text of a start tag.
 */
#include "workbook/xlsx/XlsxXml.h"

#include "workbook/WorkbookError.h"

#include <cstdio>
#include <cstring>
#include <expat.h>
#include <stdexcept>

namespace tabulex {

namespace {
XML_Parser P(void* parser) {
    return static_cast<XML_Parser>(parser);
}
} // namespace

TXlsxXmlParser::TXlsxXmlParser(std::string partName)
    : FPartName(std::move(partName)), FParser(XML_ParserCreate(nullptr)) {
    if (!FParser)
        throw std::bad_alloc();
    XML_SetUserData(P(FParser), this);
    XML_SetElementHandler(P(FParser), OnStart, OnEnd);
    XML_SetCharacterDataHandler(P(FParser), OnText);
}

TXlsxXmlParser::~TXlsxXmlParser() {
    XML_ParserFree(P(FParser));
}

void TXlsxXmlParser::Parse(std::string_view bytes, bool last) {
    while (true) {
        // XML_Parse takes an int length, so input goes in pieces of at most 2^30 bytes, and only
        // the piece that ends the input is final. For example, 3 GiB with last set is fed as three
        // 1 GiB pieces, and only the third is final.
        std::size_t piece = std::min<std::size_t>(bytes.size(), 1 << 30);
        bool final = last && piece == bytes.size();
        if (XML_Parse(P(FParser), bytes.data(), static_cast<int>(piece), final) ==
            XML_STATUS_ERROR) {
            throw EWorkbookDamaged("The part " + FPartName + " is not well-formed XML (line " +
                                   std::to_string(XML_GetCurrentLineNumber(P(FParser))) +
                                   "): " + XML_ErrorString(XML_GetErrorCode(P(FParser))));
        }
        bytes.remove_prefix(piece);
        if (bytes.empty())
            return;
    }
}

// These two are meaningful inside a handler only: the byte offset of the current event within the
// whole part, and its length.
std::uint64_t TXlsxXmlParser::EventOffset() const {
    return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(P(FParser)));
}

std::uint64_t TXlsxXmlParser::EventLength() const {
    return static_cast<std::uint64_t>(XML_GetCurrentByteCount(P(FParser)));
}

std::string_view TXlsxXmlParser::LocalName(std::string_view name) {
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Keeps the colon, so "x:row" gives "x:", the form TXlsxSheetData takes as its prefix; an
// unprefixed name gives an empty prefix.
std::string_view TXlsxXmlParser::Prefix(std::string_view name) {
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

// attributes is expat's null-terminated array of name/value pairs. Prefixes are ignored, the first
// match wins, and the result is null if there is none.
const char* TXlsxXmlParser::Attribute(const char** attributes, std::string_view localName) {
    for (const char** a = attributes; a && a[0]; a += 2)
        if (LocalName(a[0]) == localName)
            return a[1];
    return nullptr;
}

void TXlsxXmlParser::OnStart(void* self, const char* name, const char** attributes) {
    static_cast<TXlsxXmlParser*>(self)->StartElement(name, attributes);
}

void TXlsxXmlParser::OnEnd(void* self, const char* name) {
    static_cast<TXlsxXmlParser*>(self)->EndElement(name);
}

void TXlsxXmlParser::OnText(void* self, const char* text, int length) {
    static_cast<TXlsxXmlParser*>(self)->Characters(
        std::string_view(text, static_cast<std::size_t>(length)));
}

std::string XlsxEscape(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += attribute ? "&apos;" : "'";
            break;
        // Newline and tab are escaped in attributes only, where a parser would turn them into
        // spaces. A bare carriage return is always escaped, since line-end handling would turn it
        // into a newline.
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Matches seven characters "_xHHHH_" with hex digits of either case, e.g. "_x000D_".
bool IsEscapeAt(std::string_view text, std::size_t i) {
    return i + 7 <= text.size() && text[i] == '_' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
           IsHex(text[i + 2]) && IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) &&
           text[i + 6] == '_';
}
} // namespace

// Control bytes other than tab, newline and carriage return cannot appear in XML 1.0, so they
// become _xHHHH_; for example, 0x01 becomes "_x0001_". An underscore that starts an escape-shaped
// sequence becomes "_x005F_", so that reading back restores it literally.
void AppendXlsxCellText(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '\r':
            out += "&#13;";
            continue;
        case '\t':
        case '\n':
            out += static_cast<char>(c);
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", c);
            out += escape;
        } else if (c == '_' && IsEscapeAt(text, i)) {
            out += "_x005F_";
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Decodes _xHHHH_ into UTF-8. For example, "_x005F_x0001_" decodes its first escape to "_", then
// skips past it, so "x0001_" is copied and the result is "_x0001_".
std::string UnescapeXlsxCellText(std::string_view text) {
    if (text.find('_') == std::string_view::npos)
        return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsEscapeAt(text, i)) {
            unsigned code = std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16);
            // Four hex digits reach at most 0xFFFF, so at most three UTF-8 bytes are needed.
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// tag is the raw text of one start tag from '<' to '>'. An existing value of name is replaced,
// keeping its quote character; otherwise name="value" is added before the '>' or '/>'.
std::string SetXlsxAttribute(std::string_view tag, std::string_view name, std::string_view value) {
    std::string escaped = XlsxEscape(value, true);
    // Find name= outside quoted values.
    char quote = 0;
    for (std::size_t i = 1; i < tag.size(); ++i) {
        char c = tag[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // name must follow whitespace and be followed by '=' with optional whitespace around it.
        // So "x:r" or "ref" do not match a name of "r".
        bool boundary =
            tag[i - 1] == ' ' || tag[i - 1] == '\t' || tag[i - 1] == '\n' || tag[i - 1] == '\r';
        if (!boundary || tag.substr(i, name.size()) != name)
            continue;
        std::size_t j = i + name.size();
        while (j < tag.size() &&
               (tag[j] == ' ' || tag[j] == '\t' || tag[j] == '\n' || tag[j] == '\r'))
            ++j;
        if (j >= tag.size() || tag[j] != '=')
            continue;
        ++j;
        while (j < tag.size() &&
               (tag[j] == ' ' || tag[j] == '\t' || tag[j] == '\n' || tag[j] == '\r'))
            ++j;
        if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\''))
            continue;
        std::size_t close = tag.find(tag[j], j + 1);
        // An unclosed quote ends the search, and the attribute is appended instead.
        if (close == std::string_view::npos)
            break;
        return std::string(tag.substr(0, j + 1)) + escaped + std::string(tag.substr(close));
    }
    // For example, setting s to 3 on <c r="A1"/> inserts before "/>", giving <c r="A1" s="3"/>.
    std::size_t end =
        tag.size() >= 2 && tag[tag.size() - 2] == '/' ? tag.size() - 2 : tag.size() - 1;
    return std::string(tag.substr(0, end)) + " " + std::string(name) + "=\"" + escaped + "\"" +
           std::string(tag.substr(end));
}

} // namespace tabulex
