/*
 * Builds the XML text of the package parts the program writes: content types, relationships,
 * styles, extended properties, the workbook, worksheet heads and tails, and shared-string items.
 * Functions that produce a whole part start with kXlsxDeclaration and close their root.
 * XlsxWorksheetStart/XlsxWorksheetEnd and XlsxSharedStringsStart give only the text around content
 * that the caller splices in between. Attribute values always go through XlsxAttribute, which
 * escapes them. Element text is escaped by XlsxEscape or AppendXlsxCellText before Element wraps
 * it.
 */
#include "workbook/xlsx/XlsxParts.h"

#include "workbook/xlsx/XlsxXml.h"

namespace tabulex {

namespace {

constexpr const char* kContentTypesNs =
    "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* kAppNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
constexpr const char* kVTypesNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

// Only these four characters count as XML whitespace here; XlsxSharedStringItem uses it to decide
// whether the edge spaces of a text must be preserved.
bool XmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Does no escaping, so callers must pass text that is already escaped or that holds no markup
// characters.
std::string Element(std::string_view name, std::string_view text) {
    return "<" + std::string(name) + ">" + std::string(text) + "</" + std::string(name) + ">";
}

std::string StyleFonts() {
    return "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
           "<family val=\"2\"/></font></fonts>";
}

std::string StyleFills() {
    return "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
}

std::string StyleBorders() {
    return "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
           "</border></borders>";
}

// Both xf lists point at index 0 of the font, fill and border lists, so each of those lists must
// keep at least one entry.
std::string StyleFormats() {
    return "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" "
           "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>";
}

std::string StyleNames() {
    return "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/>";
}

std::string AppStart() {
    return std::string(kXlsxDeclaration) + "<Properties xmlns=\"" + kAppNs + "\" xmlns:vt=\"" +
           kVTypesNs + "\">" + Element("Application", "Microsoft Excel") +
           Element("DocSecurity", "0") + Element("ScaleCrop", "false");
}

// The i4 count and the TitlesOfParts vector size both come from the same names list, so they
// always agree; for names {"A", "B"} both are 2.
std::string AppHeadingPairs(std::size_t sheets) {
    return "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant>" +
           Element("vt:lpstr", "Worksheets") + "</vt:variant><vt:variant>" +
           Element("vt:i4", std::to_string(sheets)) + "</vt:variant></vt:vector></HeadingPairs>";
}

std::string AppTitlesOfParts(const std::vector<std::string>& names) {
    std::string out = "<TitlesOfParts><vt:vector size=\"" + std::to_string(names.size()) +
                      "\" baseType=\"lpstr\">";
    for (const std::string& name : names)
        out += Element("vt:lpstr", XlsxEscape(name));
    return out + "</vt:vector></TitlesOfParts>";
}

std::string AppEnd() {
    return Element("LinksUpToDate", "false") + Element("SharedDoc", "false") +
           Element("HyperlinksChanged", "false") + Element("AppVersion", "12.000") +
           "</Properties>";
}

} // namespace

// Unlike element text, the value is escaped with XlsxEscape's second argument set to true, since
// it sits between double quotes.
std::string XlsxAttribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + XlsxEscape(value, true) + "\"";
}

// Example: " total" or "x\n" gets xml:space="preserve", "a b" does not, and an empty text gets a
// plain <t></t>.
std::string XlsxSharedStringItem(std::string_view text) {
    std::string out = "<si><t";
    if (!text.empty() && (XmlSpace(text.front()) || XmlSpace(text.back())))
        out += " xml:space=\"preserve\"";
    out += ">";
    AppendXlsxCellText(text, out);
    out += "</t></si>";
    return out;
}

// Leaves the sst root open; the caller appends the items and the closing "</sst>". The count
// attribute is the number of cell references and uniqueCount the number of items.
std::string XlsxSharedStringsStart(std::uint64_t references, std::uint64_t unique) {
    return std::string(kXlsxDeclaration) + "<sst xmlns=\"" + xlsx::MainNs + "\"" +
           XlsxAttribute("count", std::to_string(references)) +
           XlsxAttribute("uniqueCount", std::to_string(unique)) + ">";
}

std::string XlsxStylesXml() {
    return std::string(kXlsxDeclaration) + "<styleSheet xmlns=\"" + xlsx::MainNs + "\">" +
           StyleFonts() + StyleFills() + StyleBorders() + StyleFormats() + StyleNames() +
           "</styleSheet>";
}

// Relationships appear in the order given. TargetMode is written only when Mode is non-empty, and
// the resolved Part field is never written.
std::string XlsxRelationshipsXml(const std::vector<TXlsxRelationship>& relationships) {
    std::string out =
        std::string(kXlsxDeclaration) + "<Relationships xmlns=\"" + xlsx::PackageRelNs + "\">";
    for (const TXlsxRelationship& r : relationships) {
        out += "<Relationship" + XlsxAttribute("Id", r.Id) + XlsxAttribute("Type", r.Type) +
               XlsxAttribute("Target", r.Target);
        if (!r.Mode.empty())
            out += XlsxAttribute("TargetMode", r.Mode);
        out += "/>";
    }
    return out + "</Relationships>";
}

// All defaults are written before any override, each list in the order given.
std::string XlsxContentTypesXml(const TXlsxTypeList& defaults, const TXlsxTypeList& overrides) {
    std::string out = std::string(kXlsxDeclaration) + "<Types xmlns=\"" + kContentTypesNs + "\">";
    for (const auto& [extension, type] : defaults)
        out += "<Default" + XlsxAttribute("Extension", extension) +
               XlsxAttribute("ContentType", type) + "/>";
    for (const auto& [part, type] : overrides)
        out += "<Override" + XlsxAttribute("PartName", part) + XlsxAttribute("ContentType", type) +
               "/>";
    return out + "</Types>";
}

// The kept extras are placed after TitlesOfParts and before LinksUpToDate.
std::string XlsxAppXml(const std::vector<std::string>& names, const std::string& extras) {
    return AppStart() + AppHeadingPairs(names.size()) + AppTitlesOfParts(names) + extras + AppEnd();
}

// The r prefix is bound on the root so that the r:id attributes in sheetList resolve. The single
// view makes tab 0 active.
std::string XlsxWorkbookXml(const std::string& sheetList) {
    return std::string(kXlsxDeclaration) + "<workbook xmlns=\"" + xlsx::MainNs + "\" xmlns:r=\"" +
           xlsx::RelNs + "\"><bookViews><workbookView activeTab=\"0\"/></bookViews>" +
           Element("sheets", sheetList) + "</workbook>";
}

// Example: range "A1:C5" with selected true gives a sheetView with tabSelected="1". The part ends
// with sheetData still open, ready for rows.
std::string XlsxWorksheetStart(const std::string& range, bool selected) {
    return std::string(kXlsxDeclaration) + "<worksheet xmlns=\"" + xlsx::MainNs + "\" xmlns:r=\"" +
           xlsx::RelNs + "\"><dimension ref=\"" + range + "\"/><sheetViews><sheetView " +
           (selected ? "tabSelected=\"1\" " : "") +
           "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
           "<sheetData>";
}

std::string XlsxWorksheetEnd() {
    return "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
           "header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

} // namespace tabulex
