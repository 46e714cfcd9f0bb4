#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

struct TWorkbookCase {
    const char* FileType;
    const char* Extension;
};

class ExportExcel : public ::testing::TestWithParam<TWorkbookCase> {};

TEST_P(ExportExcel, EveryFixtureTableReadsBackWithTheSameValuesAsItsCsvExport) {
    const TWorkbookCase& format = GetParam();
    TTempDir work;
    const std::string compare =
        std::string(TABULEX_SOURCE_DIR) + "/tests/e2e/compare_workbook_with_csv.py";
    for (const std::string& fixture : E2eFixtures()) {
        SCOPED_TRACE(fixture);
        const auto database = Fixture(fixture);
        const auto tables = E2eTables(database);
        ASSERT_FALSE(tables.empty());
        const auto tag = std::filesystem::path(fixture).parent_path().string();
        const auto csv = work / ("csv-" + tag);
        const auto books = work / ("excel-" + tag);
        TE2eRun run = ExportCsv(work.Path(), database, tables, csv);
        ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
        run = ExportTables(work.Path(), database, "Excel", tables, books,
                           std::string("FileType=") + format.FileType + "\r\n");
        ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
        for (const TE2eTable& table : tables) {
            auto [status, differences] =
                Shell(std::string(E2ePython()) + " " + Sh(compare) + " " +
                      Sh((csv / (table.Name + ".csv")).string()) + " " +
                      Sh((books / (table.Name + format.Extension)).string()));
            EXPECT_EQ(status, 0) << table.Name << "\n" << differences;
            EXPECT_EQ(differences, "") << table.Name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportExcel,
                         ::testing::Values(TWorkbookCase{"Xlsx (Excel 2007)", ".xlsx"},
                                           TWorkbookCase{"Xls (Excel)", ".xls"}),
                         [](const auto& info) { return std::string(info.param.Extension + 1); });

} // namespace
} // namespace tabulex::test::e2e
