/*
 * Exports every table of each end-to-end fixture as JSON. Python's json module then loads it with
 * decimals kept exact, and each value is compared by its column's class with the table's CSV
 * export, all in one interpreter run.
 */
#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

TEST(ExportJson, EveryFixtureTableLoadsWithTheSameValuesAsItsCsvExport) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir work;
    TComparisons comparisons(work.Path());
    for (const std::string& fixture : E2eFixtures()) {
        SCOPED_TRACE(fixture);
        TE2eExport done;
        ASSERT_NO_FATAL_FAILURE(ExportFixture(work.Path(), fixture, "Json", {}, done));
        for (const TE2eTable& table : done.Tables)
            comparisons.Add(fixture + " " + table.Name, "json", done.Csv / (table.Name + ".csv"),
                            done.Output / (table.Name + ".json"), ValueClasses(table));
    }
    comparisons.ExpectAllSame();
}

} // namespace
} // namespace tabulex::test::e2e
