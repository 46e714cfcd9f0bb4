/*
 * Checks HTML exports with Python's html.parser. Every table of each end-to-end fixture, exported
 * as HTML, must parse into the same header and cell texts as its CSV export, all tables compared
 * in one interpreter run. A second test writes cells and a column name that hold markup through
 * TExportRun and the HTML options. The raw page must show the escaped text, the parser must read
 * the original characters back, and no element beyond the page's own may appear.
 */
#include "e2e/E2eSupport.h"
#include "platform/RegionalSettings.h"
#include "writer/XmlJsonHtmlSupport.h"
#include "writer/html/HtmlExportOptions.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

// Cells are compared as the texts they show, exactly.
TEST(ExportHtml, EveryFixtureTableParsesWithTheSameCellsAsItsCsvExport) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir work;
    TComparisons comparisons(work.Path());
    for (const std::string& fixture : E2eFixtures()) {
        SCOPED_TRACE(fixture);
        TE2eExport done;
        ASSERT_NO_FATAL_FAILURE(ExportFixture(work.Path(), fixture, "Html", {}, done));
        // An empty class list makes every column "text", so cells must match the CSV field
        // exactly.
        for (const TE2eTable& table : done.Tables)
            comparisons.Add(fixture + " " + table.Name, "html", done.Csv / (table.Name + ".csv"),
                            done.Output / (table.Name + ".html"), "");
    }
    comparisons.ExpectAllSame();
}

// The fixtures hold no markup, so a generated value shows that markup stays text: the
// parser finds the literal "<b>" inside the cell and no b element anywhere.
TEST(ExportHtml, AMarkupValueShowsAsText) {
    TTempDir work;
    TScopedFormatSettings regional(TFormatSettings::CLocale());
    TExportRun run{{"Name", "<b>"}, {{"<b>bold</b>", "a < b & c"}}, {ftWideString, ftWideString}};
    THtmlExportOptions options;
    const auto page = work / "markup.html";
    // The raw page must hold the value's angle brackets escaped.
    ASSERT_NE(run.Run(options, page).find("&lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    // None of these fields holds a comma, quote or line break, so the expected CSV needs no
    // quoting.
    WriteBytes(work / "expected.csv", "Name,<b>\r\n<b>bold</b>,a < b & c\r\n");
    TComparisons comparisons(work.Path());
    comparisons.Add("markup", "html", work / "expected.csv", page, "");
    comparisons.ExpectAllSame();
    WriteBytes(work / "tags.py", "import sys\nfrom html.parser import HTMLParser\n"
                                 "class P(HTMLParser):\n"
                                 "    tags = set()\n"
                                 "    def handle_starttag(self, tag, attrs): self.tags.add(tag)\n"
                                 "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                                 "print(' '.join(sorted(p.tags)))\n");
    auto [status, output] = Shell(std::string(E2ePython()) + " " + Sh((work / "tags.py").string()) +
                                  " " + Sh(page.string()));
    // A b element from the values would add "b" to this sorted set of start tags.
    EXPECT_EQ(output, "body br html meta style table td tr\n");
}

} // namespace
} // namespace tabulex::test::e2e
