/*
 * Exports every fixture database to XML with default options and checks three things per fixture:
 * when several tables are exported, the run log reports a success total for that count; every
 * produced XML file is well-formed; and each table's XML is queued against that table's CSV
 * export. The queued value comparisons are judged once, after all fixtures have run.
 */
#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

TEST(ExportXml, EveryFixtureTableIsWellFormedAndHoldsTheCsvValues) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir work;
    TComparisons comparisons(work.Path());
    for (const std::string& fixture : E2eFixtures()) {
        SCOPED_TRACE(fixture);
        TE2eExport done;
        ASSERT_NO_FATAL_FAILURE(ExportFixture(work.Path(), fixture, "Xml", {}, done));
        // Totals per item kind are printed for runs of several tables only.
        if (done.Tables.size() > 1)
            EXPECT_NE(
                done.Run.Log.find("Succeeded " + std::to_string(done.Tables.size()) + " tables"),
                std::string::npos)
                << done.Run.Log;
        std::string files;
        for (const TE2eTable& table : done.Tables) {
            const auto file = done.Output / (table.Name + ".xml");
            files += " " + Sh(file.string());
            comparisons.Add(fixture + " " + table.Name, "xml", done.Csv / (table.Name + ".csv"),
                            file, ValueClasses(table));
        }
        // One xmllint call checks all of a fixture's files, and --noout suppresses the parsed
        // document. A zero status with empty output therefore means every file parsed.
        auto [status, output] = Shell("xmllint --noout" + files);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output, "");
    }
    comparisons.ExpectAllSame();
}

} // namespace
} // namespace tabulex::test::e2e
