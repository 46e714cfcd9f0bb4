#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

TEST(ExportXml, EveryFixtureTableIsWellFormedAndHoldsTheCsvValues) {
    TTempDir work;
    TComparisons comparisons(work.Path());
    for (const std::string& fixture : E2eFixtures()) {
        SCOPED_TRACE(fixture);
        const auto database = Fixture(fixture);
        const auto tables = E2eTables(database);
        ASSERT_FALSE(tables.empty());
        const auto tag = std::filesystem::path(fixture).parent_path().string();
        const auto csv = work / ("csv-" + tag);
        const auto xml = work / ("xml-" + tag);
        TE2eRun run = ExportCsv(work.Path(), database, tables, csv);
        ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
        run = ExportTables(work.Path(), database, "Xml", tables, xml);
        ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
        EXPECT_NE(run.Log.find("Succeeded " + std::to_string(tables.size()) + " tables"),
                  std::string::npos)
            << run.Log;
        std::string files;
        for (const TE2eTable& table : tables) {
            const auto file = xml / (table.Name + ".xml");
            files += " " + Sh(file.string());
            comparisons.Add(fixture + " " + table.Name, "xml", csv / (table.Name + ".csv"), file,
                            ValueClasses(table));
        }
        auto [status, output] = Shell("xmllint --noout" + files);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output, "");
    }
    comparisons.ExpectAllSame();
}

} // namespace
} // namespace tabulex::test::e2e
