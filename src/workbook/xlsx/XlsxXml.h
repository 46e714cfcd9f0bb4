#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulex {

//! A streaming parse of one XML part with the byte position of every tag, so that a part
//! can be copied with a few pieces changed. Namespaces are not resolved: elements and
//! attributes are matched by their local names, whatever prefix the file uses.
class TXlsxXmlParser {
public:
    explicit TXlsxXmlParser(std::string partName);
    virtual ~TXlsxXmlParser();
    TXlsxXmlParser(const TXlsxXmlParser&) = delete;
    TXlsxXmlParser& operator=(const TXlsxXmlParser&) = delete;

    //! Parses the next piece of the part; throws with the part name on malformed XML.
    void Parse(std::string_view bytes, bool last);
    //! Parses a whole part held in memory.
    void ParseAll(std::string_view bytes) { Parse(bytes, true); }
    const std::string& PartName() const { return FPartName; }

protected:
    virtual void StartElement(std::string_view name, const char** attributes) {}
    virtual void EndElement(std::string_view name) {}
    virtual void Characters(std::string_view text) {}

    //! Byte offset of the event being reported (the "<" of a tag) in the part.
    std::uint64_t EventOffset() const;
    //! Byte length of the event being reported: the whole start tag; 0 for the end of an
    //! element written as an empty tag.
    std::uint64_t EventLength() const;

    static std::string_view LocalName(std::string_view name);
    //! The prefix of a qualified name including its colon ("x:"), or empty.
    static std::string_view Prefix(std::string_view name);
    //! Value of the attribute with that local name, or null.
    static const char* Attribute(const char** attributes, std::string_view localName);

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);

    std::string FPartName;
    void* FParser;
};

//! Text with &, <, > and the quote characters written as entities; in attribute values line
//! breaks and tabs too, so that they survive reading.
std::string XlsxEscape(std::string_view text, bool attribute = false);
//! Appends a cell text: escaped, CR kept as a character reference, characters XML cannot
//! carry (control characters) as Excel's _xHHHH_ escapes, and "_x" sequences in the text
//! guarded so that they read back literally.
void AppendXlsxCellText(std::string_view text, std::string& out);
//! Reverses the _xHHHH_ escapes of a cell text read from a file.
std::string UnescapeXlsxCellText(std::string_view text);
//! Replaces the value of one attribute inside a raw start tag, or adds the attribute.
std::string SetXlsxAttribute(std::string_view tag, std::string_view name, std::string_view value);

} // namespace tabulex
