#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

TEST(ExportJson, EveryFixtureTableLoadsWithTheSameValuesAsItsCsvExport) {
    TTempDir work;
    TComparisons comparisons(work.Path());
    for (const std::string& fixture : E2eFixtures()) {
        SCOPED_TRACE(fixture);
        const auto database = Fixture(fixture);
        const auto tables = E2eTables(database);
        ASSERT_FALSE(tables.empty());
        const auto tag = std::filesystem::path(fixture).parent_path().string();
        const auto csv = work / ("csv-" + tag);
        const auto json = work / ("json-" + tag);
        TE2eRun run = ExportCsv(work.Path(), database, tables, csv);
        ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
        run = ExportTables(work.Path(), database, "Json", tables, json);
        ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
        for (const TE2eTable& table : tables)
            comparisons.Add(fixture + " " + table.Name, "json", csv / (table.Name + ".csv"),
                            json / (table.Name + ".json"), ValueClasses(table));
    }
    comparisons.ExpectAllSame();
}

} // namespace
} // namespace tabulex::test::e2e
