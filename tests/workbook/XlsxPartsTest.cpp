/*
 * Checks the XML text generators for the parts of an xlsx package byte for byte against whole
 * expected strings. Each builder has its own test: shared-string items and the shared-strings
 * header, a single attribute, relationship lists, content types, app properties, the fixed
 * stylesheet, and the workbook and worksheet frames. Every full part is expected to begin with the
 * same XML declaration. The namespace constants are shared across tests, so only the body differs
 * from one expectation to the next.
 */
#include "workbook/xlsx/XlsxParts.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

// The declaration ends with CR LF, so every whole part expected below starts with exactly these
// bytes.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

TEST(XlsxParts, SharedStringItemsKeepEdgeSpacesOnlyWhenThereAreAny) {
    struct {
        std::string Text;
        std::string Item;
    } cases[] = {
        {"plain", "<si><t>plain</t></si>"},
        {" lead", "<si><t xml:space=\"preserve\"> lead</t></si>"},
        {"tail\n", "<si><t xml:space=\"preserve\">tail\n</t></si>"},
        {"a<b&c", "<si><t>a&lt;b&amp;c</t></si>"},
        {"", "<si><t></t></si>"},
    };
    // Leading or trailing whitespace, whether a space or a newline, adds xml:space="preserve";
    // inner markup characters become entities; empty text still yields an empty t element.
    for (const auto& c : cases)
        EXPECT_EQ(XlsxSharedStringItem(c.Text), c.Item) << c.Text;
    // The first number goes into count and the second into uniqueCount: here 7 references to 3
    // distinct strings.
    EXPECT_EQ(XlsxSharedStringsStart(7, 3),
              kDecl + "<sst xmlns=\"" + kMain + "\" count=\"7\" uniqueCount=\"3\">");
}

TEST(XlsxParts, RelationshipsListTheirAttributesInOrderAndTheModeOnlyWhenSet) {
    // The attribute comes with its leading space, and both the double quote and the less-than sign
    // are escaped.
    EXPECT_EQ(XlsxAttribute("name", "a\"<b"), " name=\"a&quot;&lt;b\"");
    // The fourth field becomes TargetMode only when it is non-empty; the fifth is empty in both
    // rows and adds nothing to the output.
    EXPECT_EQ(XlsxRelationshipsXml(
                  {{"rId1", "t1", "a.xml", "", ""}, {"rId2", "t2", "http://x", "External", ""}}),
              kDecl + "<Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"t1\" Target=\"a.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"t2\" Target=\"http://x\" "
                      "TargetMode=\"External\"/></Relationships>");
}

TEST(XlsxParts, ContentTypesPutDefaultsBeforeOverrides) {
    // The Default element is written before the Override; each list keeps the order it is given
    // in.
    EXPECT_EQ(XlsxContentTypesXml({{"xml", "application/xml"}}, {{"/xl/a.xml", "type/a"}}),
              kDecl +
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/a.xml\" ContentType=\"type/a\"/></Types>");
}

TEST(XlsxParts, AppPropertiesCountAndNameTheSheetsAndKeepTheExtrasBeforeTheLinks) {
    // Two names give size 2 in both vectors and the count 2 in the i4 variant. The names are
    // escaped, while the extra argument is inserted raw after TitlesOfParts and before
    // LinksUpToDate.
    EXPECT_EQ(
        XlsxAppXml({"One", "A&B"}, "<Company>C</Company>"),
        kDecl +
            "<Properties "
            "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
            "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity>"
            "<ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" "
            "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
            "<vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs>"
            "<TitlesOfParts><vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>One</vt:lpstr>"
            "<vt:lpstr>A&amp;B</vt:lpstr></vt:vector></TitlesOfParts><Company>C</Company>"
            "<LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
            "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.000</AppVersion>"
            "</Properties>");
}

TEST(XlsxParts, StylesHoldTheOneNormalStyle) {
    // The stylesheet takes no input, so its whole text is fixed: one font, two fills, one border
    // and one cell format named Normal.
    EXPECT_EQ(XlsxStylesXml(),
              kDecl + "<styleSheet xmlns=\"" + kMain +
                  "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
                  "<family val=\"2\"/></font></fonts><fills count=\"2\"><fill><patternFill "
                  "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
                  "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
                  "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
                  "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs "
                  "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                  "xfId=\"0\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" "
                  "xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles "
                  "count=\"0\"/></styleSheet>");
}

TEST(XlsxParts, WorkbookAndWorksheetFrameTheirLists) {
    // The sheet list is inserted inside sheets exactly as given, without escaping.
    EXPECT_EQ(XlsxWorkbookXml("<sheet/>"),
              kDecl + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                  "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets><sheet/>"
                  "</sheets></workbook>");
    const std::string start = kDecl + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                              "\"><dimension ref=\"A1:B2\"/><sheetViews><sheetView ";
    const std::string view = "workbookViewId=\"0\"/></sheetViews><sheetFormatPr "
                             "defaultRowHeight=\"15\"/><sheetData>";
    // Only a true second argument adds tabSelected, placed before workbookViewId; the range string
    // goes into dimension unchanged.
    EXPECT_EQ(XlsxWorksheetStart("A1:B2", true), start + "tabSelected=\"1\" " + view);
    EXPECT_EQ(XlsxWorksheetStart("A1:B2", false), start + view);
    // The end closes the sheetData that the start opened, adds page margins and closes the
    // worksheet.
    EXPECT_EQ(XlsxWorksheetEnd(), "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" "
                                  "top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                                  "</worksheet>");
}

} // namespace
} // namespace tabulex
