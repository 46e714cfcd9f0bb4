// Every table of every fixture, exported by the program through its record loop into CSV,
// against what mdb-export gives for it.
#include "e2e/CliSupport.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>
#include <map>

namespace tabulex::test {
namespace {

// Lists a database's tables with mdb-tables -1, which prints one name per line. Blank lines are
// dropped and stderr is discarded, so a failed listing yields an empty vector rather than an
// error.
std::vector<std::string> TablesOf(const std::filesystem::path& database) {
    std::vector<std::string> tables;
    for (const std::string& line :
         Split(RunCommand("mdb-tables -1 " + ShellQuote(database.string()) + " 2>/dev/null").Output,
               "\n"))
        if (!line.empty())
            tables.push_back(line);
    return tables;
}

// Columns where mdb-export is wrong, so its text is no reference: dates it cannot print,
// types it cannot decode, characters it turns into "??". Focused tests check these values.
const std::map<std::string, std::vector<std::string>> kMdbExportWrong = {
    {"V2016/bigint.accdb", {"Numeric"}},
    {"V2019/extdate.accdb", {"DateNormal", "DateExt", "DateExtCalc", "DateNormalCalc"}},
    {"V2010/complex.accdb",
     {"attach-data", "multi-value-data", "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880"}},
    {"V2016/attachments.accdb", {"Attachments"}},
};

// One test parameter: a fixture path passed to Fixture(), and its password, which is an empty
// string when the file has none.
struct FixtureCase {
    const char* File;
    const char* Password;
};

class FixtureExport : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureExport, EveryTableMatchesMdbExport) {
    TABULEX_NEEDS_FIXTURES();
    const FixtureCase& fixture = GetParam();
    std::filesystem::path database = Fixture(fixture.File);
    std::vector<std::string> tables = TablesOf(database);
    // Only a fixture whose path contains "empty" may list no tables. For any other fixture, an
    // empty list means the listing failed and the test stops.
    ASSERT_FALSE(tables.empty() && std::string(fixture.File).find("empty") == std::string::npos);
    TTempDir dir;
    // The session exports every listed table to UTF-8 CSV files in out/, comma-delimited and
    // quoted with ", with a header row (DestHeader=-1) and DestReplaceCRLF=0.
    WriteBytes(dir / "all.ula", "[Unload]\r\nConvertType=TableSetToSelectFileSet\r\n"
                                "SourceType=TableSet\r\nDestType=CsvSet\r\nSelectedItems=" +
                                    JoinCommaText(tables) +
                                    "\r\nDestFolder=out\r\nEncoding=UTF-8\r\nDestDelimiter=,\r\n"
                                    "DestQuotedBy=\"\r\nDestHeader=-1\r\nDestReplaceCRLF=0\r\n");
    std::vector<std::string> arguments = {"session=all.ula", "database=" + database.string(),
                                          "logfile=run.log"};
    // The password argument is added only for a non-empty password, as with the two password/V2000
    // and V2003 fixtures.
    if (*fixture.Password)
        arguments.push_back(std::string("password=") + fixture.Password);
    TCliResult result = RunTabulex(arguments, dir.Path());
    // The run log is written into the working directory, so it is printed along with stderr when
    // the export fails.
    ASSERT_EQ(result.ExitCode, 0) << result.Stderr << ReadBytes(dir / "run.log");
    // Only fixtures listed in kMdbExportWrong have columns to skip. For the others, the iterator
    // equals end() and no column names are added.
    auto wrong = kMdbExportWrong.find(fixture.File);
    for (const std::string& table : tables) {
        std::string command =
            "/usr/bin/python3 " +
            ShellQuote(std::string(TABULEX_SOURCE_DIR) + "/tests/e2e/compare_with_mdb_export.py") +
            " " + ShellQuote((dir / "out" / (table + ".csv")).string()) + " " +
            ShellQuote(database.string()) + " " + ShellQuote(table);
        // Each listed column name becomes a further argument to the comparison script, for every
        // table of that fixture.
        if (wrong != kMdbExportWrong.end())
            for (const std::string& column : wrong->second)
                command += " " + ShellQuote(column);
        // stderr is merged into the output, so a script failure also produces a nonempty
        // difference and fails the check.
        std::string differences = RunCommand(command + " 2>&1").Output;
        EXPECT_EQ(differences, "") << fixture.File << " " << table;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllFixtures, FixtureExport,
    ::testing::Values(
        FixtureCase{"V1997/test.mdb", ""}, FixtureCase{"V2000/test.mdb", ""},
        FixtureCase{"V2000/numeric.mdb", ""}, FixtureCase{"V2003/test.mdb", ""},
        FixtureCase{"V2003/numeric.mdb", ""}, FixtureCase{"V2007/test.accdb", ""},
        FixtureCase{"V2007/numeric.accdb", ""}, FixtureCase{"V2010/test.accdb", ""},
        FixtureCase{"V2010/numeric.accdb", ""}, FixtureCase{"V2010/complex.accdb", ""},
        FixtureCase{"V2016/attachments.accdb", ""}, FixtureCase{"V2016/bigint.accdb", ""},
        FixtureCase{"V2016/currency.accdb", ""}, FixtureCase{"V2016/longtext.accdb", ""},
        FixtureCase{"V2016/withdeletedcol.accdb", ""},
        FixtureCase{"V2016/withinsertedcol.accdb", ""}, FixtureCase{"V2019/extdate.accdb", ""},
        FixtureCase{"password/V2000_with-password.mdb", "password"},
        FixtureCase{"password/V2003_with-password.mdb", "password"},
        FixtureCase{"password/V2010_no-password.accdb", ""}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. For example, "V2016/bigint.accdb" becomes "V2016_bigint_accdb".
        std::string name = info.param.File;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace tabulex::test
