/*
 * Checks the HTML writer in two ways: by comparing whole pages with the expected text, and by
 * feeding pages to Python's HTML parser to prove that values and names come back as the same texts
 * and add no tags. Head and Foot are the fixed frame around the rows, one <tr> per row with the
 * header row first. The ANSI cases set the process code page and restore the saved one when done.
 */
#include "writer/html/HtmlWriter.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "writer/XmlJsonHtmlSupport.h"
#include "writer/html/HtmlExportOptions.h"
#include "writer/json/JsonText.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

// Page start for a run that sets no encoding, with every line ended by CRLF. Its charset is UTF-8.
const std::string Head = "<html>\r\n"
                         "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=UTF-8\">\r\n"
                         "<style type=\"text/css\">\r\n"
                         "body { padding:0px; margin: 0px auto; text-align: center; "
                         "background-color: #DEE3E7;}\r\n"
                         "body,td { font-size: 12px; line-height:22px; color: #000000;}\r\n"
                         "table { width: 90%; border-collapse: collapse; }\r\n"
                         "td { border: 1px outset #D1D7DC;}\r\n"
                         "</style>\r\n"
                         "<body>\r\n"
                         "<br />\r\n"
                         "<table>\r\n";
const std::string Foot = "</table>\r\n</body>\r\n</html>";

//! Parses a page with Python's HTML parser and prints the tags it met, then the cell texts
//! as one JSON array.
const char* const ParseScript = R"(
import html.parser, json, sys
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.cells, self.cell = set(), [], None
    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == 'td': self.cell = ''
    def handle_endtag(self, tag):
        if tag == 'td': self.cells.append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
page = Page()
page.feed(open(sys.argv[1], encoding=sys.argv[2], newline='').read())
print(' '.join(sorted(page.tags)))
expected = json.load(open(sys.argv[3], encoding='utf-8'))
print('same cells' if page.cells == expected else json.dumps(page.cells))
)";

class HtmlWriterTest : public ::testing::Test {
protected:
    std::filesystem::path Out() const { return Dir / "out.html"; }
    //! What Python's parser makes of the page: its tags, and whether the cells read back as
    //! the expected texts.
    std::string Parse(const std::vector<std::string>& cells, const std::string& encoding) const {
        WriteBytes(Dir / "parse.py", ParseScript);
        // The expected cells are built as a JSON array with the project's own escaper, so the
        // Python side compares parsed texts instead of raw bytes.
        std::string expected = "[";
        TJsonEscaper json("UTF-8");
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                expected += ",";
            json.AppendString(cells[i], expected);
        }
        WriteBytes(Dir / "expected.json", expected + "]");
        // Paths are single-quoted for the shell. The exit status is not used, so a parser failure
        // shows up as output that differs from the expected.
        auto [status, output] = RunCommand(
            std::string(Python()) + " '" + (Dir / "parse.py").string() + "' '" + Out().string() +
            "' " + encoding + " '" + (Dir / "expected.json").string() + "'");
        return output;
    }
    TTempDir Dir;
};

TEST_F(HtmlWriterTest, WritesTheTablePage) {
    TExportRun run{{"ID", "Name"}, {{"7", "Smith"}}, {ftInteger, ftWideString}};
    THtmlExportOptions options;
    EXPECT_EQ(run.Run(options, Out()), Head +
                                           "<tr>\r\n<td>ID</td>\r\n<td>Name</td>\r\n</tr>\r\n"
                                           "<tr>\r\n<td>7</td>\r\n<td>Smith</td>\r\n</tr>\r\n" +
                                           Foot);
}

// A browser reads the page in the encoding it was written in, never a guess.
TEST_F(HtmlWriterTest, ThePageDeclaresItsEncoding) {
    // Each encoding name paired with the charset its page must declare. "utf8" is taken as UTF-8,
    // and "UTF-8 + BOM" still declares plain UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {"UTF-8", "UTF-8"}, {"utf8", "UTF-8"}, {"UTF-8 + BOM", "UTF-8"}, {"Unicode", "UTF-16"}};
    for (const auto& [encoding, charset] : cases) {
        TExportRun run{{"A"}, {}};
        run.Encoding = encoding;
        THtmlExportOptions options;
        run.Run(options, Out());
        std::string page = ReadBytes(Out());
        // A UTF-16 page starts with a two-byte mark. Every second byte from index 2 keeps the
        // ASCII characters of a little-endian page, which is enough to find the meta tag.
        if (std::string(charset) == "UTF-16") {
            std::string narrow;
            for (std::size_t i = 2; i < page.size(); i += 2)
                narrow.push_back(page[i]);
            page = narrow;
        }
        EXPECT_NE(page.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                            std::string(charset) + "\">"),
                  std::string::npos)
            << encoding << page.substr(0, 120);
    }
    const std::string saved = AnsiCodePage();
    // With the ANSI code page set to CP1251, the page must declare windows-1251.
    SetAnsiCodePage("CP1251");
    TExportRun run{{"A"}, {}};
    run.Encoding = "ANSI";
    THtmlExportOptions options;
    run.Run(options, Out());
    SetAnsiCodePage(saved);
    EXPECT_NE(ReadBytes(Out()).find("charset=windows-1251\">"), std::string::npos);
}

TEST_F(HtmlWriterTest, NoRecordsStillGiveTheHeaderRow) {
    TExportRun run{{"A"}, {}};
    THtmlExportOptions options;
    EXPECT_EQ(run.Run(options, Out()), Head + "<tr>\r\n<td>A</td>\r\n</tr>\r\n" + Foot);
}

struct CellCase {
    const char* What;
    std::string Value;
    std::string Cell;
};

TEST_F(HtmlWriterTest, ValuesAreTextNeverMarkup) {
    const std::string fffd = "\xEF\xBF\xBD";
    // Only <, >, & and double quotes become entities; single quotes stay. Each control character,
    // NUL included, becomes U+FFFD, whose three UTF-8 bytes are in fffd.
    const CellCase cases[] = {
        {"less-than", "a<b", "a&lt;b"},
        {"tag", "<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"entity", "&amp; &", "&amp;amp; &amp;"},
        {"quotes", "\"x\" 'y'", "&quot;x&quot; 'y'"},
        {"controls", std::string("a\x01\0b", 4), "a" + fffd + fffd + "b"},
        {"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        TExportRun run{{"V"}, {{c.Value}}};
        THtmlExportOptions options;
        EXPECT_EQ(run.Run(options, Out()), Head + "<tr>\r\n<td>V</td>\r\n</tr>\r\n<tr>\r\n<td>" +
                                               c.Cell + "</td>\r\n</tr>\r\n" + Foot)
            << c.What;
    }
}

TEST_F(HtmlWriterTest, AParserReadsHostileValuesAndNamesAsText) {
    TExportRun run{{"<i>Name</i>", "A & B"},
                   {{"<b>bold</b>", "x]]> \"q\" 'a' \xF0\x9F\x98\x80"},
                    {"</td></tr></table><script>x()</script>", "&lt;"}}};
    const std::vector<std::string> cells = {"<i>Name</i>",
                                            "A & B",
                                            "<b>bold</b>",
                                            "x]]> \"q\" 'a' \xF0\x9F\x98\x80",
                                            "</td></tr></table><script>x()</script>",
                                            "&lt;"};
    const std::pair<const char*, const char*> encodings[] = {{"UTF-8", "utf-8"},
                                                             {"UTF-8 + BOM", "utf-8-sig"},
                                                             {"Unicode", "utf-16"},
                                                             {"Unicode Big Endian", "utf-16"},
                                                             {"ANSI", "cp1252"}};
    const std::string saved = AnsiCodePage();
    SetAnsiCodePage("CP1252");
    for (const auto& [encoding, pythonName] : encodings) {
        run.Encoding = encoding;
        THtmlExportOptions options;
        run.Run(options, Out());
        // The parser must meet only the frame's tags, none from the data, and read every cell back
        // unchanged in each encoding. "Unicode Big Endian" is read as utf-16 through the page's
        // byte-order mark.
        EXPECT_EQ(Parse(cells, pythonName), "body br html meta style table td tr\nsame cells\n")
            << encoding;
    }
    SetAnsiCodePage(saved);
}

TEST(HtmlExportOptions, HaveNoSettings) {
    TTempDir dir;
    THtmlExportOptions options, other;
    TIniFile file;
    options.Save(file, "Unload");
    file.SaveAs(dir / "s.uld");
    // Options with no settings save nothing, not even a section header.
    EXPECT_EQ(ReadBytes(dir / "s.uld"), "");
    other.Load(TIniFile(dir / "s.uld"), "Unload");
    EXPECT_TRUE(options.Equals(other));
    other.Assign(options);
    EXPECT_EQ(options.DefaultExtension(), "html");
    options.CreateWriter();
    EXPECT_EQ(options.Writer()->ClassName(), "THtmlWriter");
}

} // namespace
} // namespace tabulex::test
