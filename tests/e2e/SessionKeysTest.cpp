// Session files as users and other programs write them: column choices in their several
// forms, older keys, missing type keys, and workspaces in any encoding.
#include "e2e/CliSupport.h"
#include "platform/Strings.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Destination keys shared by every session below and appended last. Each key ends in CRLF, so
// these strings concatenate directly. The expected outputs quote names and text but leave numbers
// bare, e.g. 2,"abcdefg".
const std::string kCsvKeys =
    "Encoding=UTF-8\r\nDestDelimiter=,\r\nDestQuotedBy=\"\r\nDestHeader=-1\r\n"
    "DestQuotedNumber=0\r\n";

// Keys of a session that exports Table1 to CSV. There is no DestFile here, so each test adds its
// own and picks the output name.
const char* const kTable = "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                           "SourceTable=Table1\r\n";
// The same for a query over Table1, so query columns 1, 2 and 3 are A, B and C.
const char* const kQuery = "ConvertType=QueryToSelectFile\r\nSourceType=Query\r\nDestType=Csv\r\n"
                           "Sql=SELECT A, B, C FROM Table1\r\n";

// Gtest builds a new fixture for each test, so every test gets its own empty Dir and its own
// run.log.
class SessionKeys : public ::testing::Test {
protected:
    // Writes the keys under an "[Unload]" section line and returns the path for a session=
    // parameter. The keys must already end in CRLF.
    std::string Session(const std::string& name, const std::string& keys) {
        WriteBytes(Dir / name, "[Unload]\r\n" + keys);
        return (Dir / name).string();
    }
    // Runs the CLI with the given parameter, the V2003 test database and logfile=run.log, with Dir
    // as the working directory. Relative names such as out.csv and out/ therefore land in Dir,
    // where the tests read them.
    TCliResult Run(const std::string& parameter) {
        return RunTabulex(
            {parameter, "database=" + Fixture("V2003/test.mdb").string(), "logfile=run.log"},
            Dir.Path());
    }
    // Appended to failure messages, so a failed expectation shows what the run logged.
    std::string Log() { return ReadBytes(Dir / "run.log"); }

    TTempDir Dir;
};

// Name is both the session file name and the source of the test name; its extension matters in the
// untyped case. Csv is the exact expected file, CRLFs included.
struct TColumnCase {
    const char* Name;
    const char* Keys;
    const char* Csv;
};

class SessionColumnChoice : public SessionKeys,
                            public ::testing::WithParamInterface<TColumnCase> {};

// Each way a session file can choose and name columns writes each value under its own name.
TEST_P(SessionColumnChoice, WritesTheChosenColumnsUnderTheirNames) {
    TABULEX_NEEDS_FIXTURES();
    const TColumnCase& c = GetParam();
    // "$TABLE$" and "$QUERY$" in a case stand for the keys of a Table1 or a query session.
    std::string keys = ReplaceAll(ReplaceAll(c.Keys, "$TABLE$", kTable), "$QUERY$", kQuery);
    // Each case supplies only its source and column keys; the destination is the same out.csv for
    // all of them.
    std::string session = Session(c.Name, keys + "DestFile=out.csv\r\n" + kCsvKeys);
    TCliResult result = Run("session=" + session);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr << Log();
    // Compares bytes, so the header names, column order, quoting and line endings are all checked.
    EXPECT_EQ(ReadBytes(Dir / "out.csv"), c.Csv) << Log();
}

// Table1's rows read here as C=2 with "abcdefg", then C=0 with "a". Table3 has columns a and b and
// yields a header only.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionColumnChoice,
    ::testing::Values(
        // Fields in another order than the table's: matched by name.
        TColumnCase{"fields.uld", "$TABLE$Fields=C###|a###\r\n",
                    "\"C\",\"a\"\r\n2,\"abcdefg\"\r\n0,\"a\"\r\n"},
        // Fields naming what the table lacks: paired by position, as always.
        TColumnCase{"renamed.uld", "$TABLE$Columns=3|1\r\nFields=X###|Y###\r\n",
                    "\"X\",\"Y\"\r\n2,\"abcdefg\"\r\n0,\"a\"\r\n"},
        // The older key for the chosen columns.
        TColumnCase{"legacy.uld", "$TABLE$SelectedFields=\"C\", \"A\"\r\n",
                    "\"C\",\"A\"\r\n2,\"abcdefg\"\r\n0,\"a\"\r\n"},
        // A query's columns chosen by position only.
        TColumnCase{"columns.ulq", "$QUERY$Columns=3|1\r\n",
                    "\"C\",\"A\"\r\n2,\"abcdefg\"\r\n0,\"a\"\r\n"},
        // No session type key: the extension's type, reading its own keys.
        TColumnCase{"untyped.uld", "SourceType=Table\r\nDestType=Csv\r\nSourceTable=Table3\r\n",
                    "\"a\",\"b\"\r\n"}),
    [](const auto& info) {
        // Turns "fields.uld" into "fields_uld", since gtest test names allow only letters, digits
        // and underscores. Every Name here has exactly one dot.
        std::string name = info.param.Name;
        return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
    });

TEST_F(SessionKeys, EachTableOfAFolderExportKeepsItsOwnColumnChoice) {
    TABULEX_NEEDS_FIXTURES();
    // Table3 has two columns: the choice 1|3 does not fit it and it exports all of them;
    // Table1 after it still gets its first and third columns.
    std::string session =
        Session("set.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                           "DestType=CsvSet\r\nSelectedItems=Table3,Table1\r\nMapColumns=1\r\n"
                           "Columns=1|3\r\nDestFolder=out\r\n" +
                               kCsvKeys);
    TCliResult result = Run("session=" + session);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr << Log();
    // Table3 comes out with both its columns, showing that the 1|3 choice was dropped for it
    // rather than half applied.
    EXPECT_EQ(ReadBytes(Dir / "out/Table3.csv"), "\"a\",\"b\"\r\n");
    EXPECT_EQ(ReadBytes(Dir / "out/Table1.csv"), "\"A\",\"C\"\r\n\"abcdefg\",2\r\n\"a\",0\r\n");
}

TEST_F(SessionKeys, FolderExportsReadTheOlderItemKeys) {
    TABULEX_NEEDS_FIXTURES();
    // Pairs each older key with the one table whose file must appear. For TableMaps only Table3 is
    // expected, not the Table1 entry marked 0.
    const std::pair<const char*, const char*> cases[] = {
        {"Collections=Table3", "Table3"},
        {"TableMaps=1#Table3|0#Table1", "Table3"},
        {"SelectedTables=Table4", "Table4"},
    };
    for (const auto& [key, table] : cases) {
        SCOPED_TRACE(key);
        // Clears the previous case's output, so the one-file count below sees only this run.
        std::filesystem::remove_all(Dir / "out");
        std::string session =
            Session("old.ula", "ConvertType=TableSetToSelectFileSet\r\n"
                               "SourceType=TableSet\r\nDestType=CsvSet\r\n" +
                                   std::string(key) + "\r\nDestFolder=out\r\n" + kCsvKeys);
        TCliResult result = Run("session=" + session);
        EXPECT_EQ(result.ExitCode, 0) << result.Stderr << Log();
        EXPECT_TRUE(std::filesystem::exists(Dir / "out" / (std::string(table) + ".csv"))) << Log();
        // Exactly one file, so no other item was exported as well.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir / "out"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// An empty SelectedItems value must stop the run with exit code 1 and a log line, instead of
// succeeding with nothing written.
TEST_F(SessionKeys, ASessionWithoutItemsFails) {
    TABULEX_NEEDS_FIXTURES();
    std::string session =
        Session("none.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                            "DestType=CsvSet\r\nSelectedItems=\r\nDestFolder=out\r\n" +
                                kCsvKeys);
    TCliResult result = Run("session=" + session);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_THAT(Log(), HasSubstr("names no table or query to export."));
}

// Table1 has two rows. SkipRows=-3 skips none and LoadRows=5 is capped at those 2, so the log
// reports 2 records and the file has 3 CRLF lines: the header plus 2 rows.
TEST_F(SessionKeys, NegativeSkipRowsSkipsNoneAndCountsWhatIsWritten) {
    TABULEX_NEEDS_FIXTURES();
    std::string session = Session("skip.uld", std::string(kTable) +
                                                  "LoadRowsType=Part\r\nSkipRows=-3\r\n"
                                                  "LoadRows=5\r\nDestFile=out.csv\r\n" +
                                                  kCsvKeys);
    TCliResult result = Run("session=" + session);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr << Log();
    EXPECT_THAT(LogLines(Dir / "run.log"),
                Contains(::testing::StartsWith("2 records    Elapsed:")));
    std::string csv = ReadBytes(Dir / "out.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
}

TEST_F(SessionKeys, WorkspaceGoesOnAfterASessionThatCannotBeLoaded) {
    TABULEX_NEEDS_FIXTURES();
    // Fields=a# lacks the C### form used above and fails to parse when this session loads.
    std::string broken = Session(
        "broken.uld", std::string(kTable) + "DestFile=broken.csv\r\nFields=a#\r\n" + kCsvKeys);
    std::string good =
        Session("good.uld", std::string(kTable) + "DestFile=good.csv\r\n" + kCsvKeys);
    // A workspace lists session paths, one per CRLF line. The broken session comes first, so the
    // test shows the run continuing past it.
    WriteBytes(Dir / "ws.txt", broken + "\r\n" + good + "\r\n");
    TCliResult result = Run("workspace=" + (Dir / "ws.txt").string());
    // One failed session is enough for exit code 1, even though good.csv is still written.
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr << Log();
    EXPECT_THAT(Log(), HasSubstr("TFileDestOptions.LoadFromFile, Parse Fields Error."));
    EXPECT_TRUE(std::filesystem::exists(Dir / "good.csv")) << Log();
}

TEST_F(SessionKeys, WorkspacesWithAByteOrderMarkOrInUtf16AreRead) {
    TABULEX_NEEDS_FIXTURES();
    std::string session = Session("t.uld", std::string(kTable) + "DestFile=out.csv\r\n" + kCsvKeys);
    std::string utf16;
    // Following each byte with a zero byte gives UTF-16 little-endian text for ASCII characters.
    for (char c : session + "\r\n")
        utf16 += std::string(1, c) + '\0';
    // The UTF-8 and UTF-16 little-endian byte order marks come before each workspace body.
    const std::pair<const char*, std::string> files[] = {
        {"utf8", "\xEF\xBB\xBF" + session + "\r\n"},
        {"utf16", "\xFF\xFE" + utf16},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // Removes the previous output, so the exists check proves this encoding's run wrote it.
        std::filesystem::remove(Dir / "out.csv");
        WriteBytes(Dir / "ws.txt", bytes);
        TCliResult result = Run("workspace=" + (Dir / "ws.txt").string());
        EXPECT_EQ(result.ExitCode, 0) << result.Stderr << Log();
        EXPECT_TRUE(std::filesystem::exists(Dir / "out.csv")) << Log();
    }
}

// With no parameters the CLI prints its usage to stderr. Some names are checked without a trailing
// "=".
TEST_F(SessionKeys, UsageListsEveryParameter) {
    TCliResult result = RunTabulex({}, Dir.Path());
    for (const char* name : {"session=", "workspace=", "sql=", "source_sql=", "dest_sql=",
                             "database=", "access_database", "username=", "access_username",
                             "password=", "access_password", "access_unicode=", "logfile="})
        EXPECT_THAT(result.Stderr, HasSubstr(name));
}

} // namespace
} // namespace tabulex::test
