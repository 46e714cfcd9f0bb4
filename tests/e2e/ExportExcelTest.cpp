/*
 * Exports every end-to-end fixture as a workbook, once per workbook type, and compares each sheet
 * with the CSV export of the same table. The comparison uses an external Python script and passes
 * when that script exits 0 and prints nothing. ExportFixture writes both exports, the CSV one and
 * the one with the FileType key, into folders under one temporary directory. A second test checks
 * that a binary value too long for a cell is cut, its row is kept, and the cut is reported in the
 * log.
 */
#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

// FileType goes into the session's FileType key. Extension is the suffix of each table's output
// file.
struct TWorkbookCase {
    const char* FileType;
    const char* Extension;
};

class ExportExcel : public ::testing::TestWithParam<TWorkbookCase> {};

TEST_P(ExportExcel, EveryFixtureTableReadsBackWithTheSameValuesAsItsCsvExport) {
    TABULEX_NEEDS_FIXTURES();
    const TWorkbookCase& format = GetParam();
    TTempDir work;
    const std::string compare =
        std::string(TABULEX_SOURCE_DIR) + "/tests/e2e/compare_workbook_with_csv.py";
    // An assertion failing in ExportFixture stops the whole test at that fixture, and the later
    // fixtures are not run.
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

TEST_P(ExportExcel, AValueLongerThanACellIsCutAndItsRowKept) {
    TABULEX_NEEDS_FIXTURES();
    // The 20,000-byte OLE value is 40,000 hex characters: more than a cell holds.
    const TWorkbookCase& format = GetParam();
    TTempDir work;
    const std::string compare =
        std::string(TABULEX_SOURCE_DIR) + "/tests/e2e/compare_workbook_with_csv.py";
    TE2eExport done;
    ASSERT_NO_FATAL_FAILURE(ExportFixture(work.Path(), ValuesDatabase().string(), "Excel",
                                          std::string("FileType=") + format.FileType + "\r\n",
                                          done));
    // The values database has the single table Values, whose CSV and workbook files are named
    // below.
    ASSERT_EQ(done.Tables.size(), 1u);
    const std::string csv = ReadBytes(done.Csv / "Values.csv");
    // This finds the opening quote of the hex field in the CSV export.
    const std::size_t hex = csv.find("\"030A11181F");
    ASSERT_NE(hex, std::string::npos);
    // The next double quote closes the field, so the distance between the two quotes, minus one,
    // is the hex text's length.
    ASSERT_EQ(csv.find('"', hex + 1) - hex - 1, 40000u);
    auto [status, differences] =
        Shell(std::string(E2ePython()) + " " + Sh(compare) + " " +
              Sh((done.Csv / "Values.csv").string()) + " " +
              Sh((done.Output / (std::string("Values") + format.Extension)).string()));
    EXPECT_EQ(status, 0) << differences;
    EXPECT_EQ(differences, "");
    // The log must report the cut cell and say it was cut to the cell's length.
    EXPECT_NE(done.Run.Log.find("1 cells of"), std::string::npos) << done.Run.Log;
    EXPECT_NE(done.Run.Log.find("they were cut to that length"), std::string::npos);
}

// Each instance is named by its extension without the dot: "xlsx" and "xls".
INSTANTIATE_TEST_SUITE_P(Formats, ExportExcel,
                         ::testing::Values(TWorkbookCase{"Xlsx (Excel 2007)", ".xlsx"},
                                           TWorkbookCase{"Xls (Excel)", ".xls"}),
                         [](const auto& info) { return std::string(info.param.Extension + 1); });

} // namespace
} // namespace tabulex::test::e2e
