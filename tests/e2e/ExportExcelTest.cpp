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
        TE2eExport done;
        ASSERT_NO_FATAL_FAILURE(ExportFixture(work.Path(), fixture, "Excel",
                                              std::string("FileType=") + format.FileType + "\r\n",
                                              done));
        for (const TE2eTable& table : done.Tables) {
            auto [status, differences] =
                Shell(std::string(E2ePython()) + " " + Sh(compare) + " " +
                      Sh((done.Csv / (table.Name + ".csv")).string()) + " " +
                      Sh((done.Output / (table.Name + format.Extension)).string()));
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
