/*
 * Tests the writing side: creating empty Jet4 and ACE databases with TAccessCreator, and filling
 * them through TDbScript, TMdbDatabaseWriter and TAccessFileWriter::Apply. Results are read back
 * with the program's own reader (OurRows) and with outside readers: mdbtools commands run through
 * a shell, an optional checker and an optional JavaScript reader folder. The blocks for the
 * optional readers run only when their path is not empty. Each test works in its own TTempDir.
 * When any statement fails, Apply is expected to leave the file byte for byte as it was and no
 * other file in the folder.
 */
#include "db/AccessCreator.h"
#include "db/AccessFileWriter.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbScript.h"
#include "db/DbSqlText.h"
#include "db/DbTestUtil.h"
#include "db/mdb/AccessReaders.h"
#include "db/mdb/MdbDatabaseWriter.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace tabulex {
namespace {

using dbtest::AccessCheck;
using dbtest::MdbReaderDir;
using dbtest::OurRows;
using dbtest::ParseCsv;
using dbtest::RunCommand;
using dbtest::ShellQuote;
using test::ReadBytes;
using test::TTempDir;

// One table with a column of each supported type and three rows: edge values (the bounds of BYTE,
// SHORT and LONG, the largest CURRENCY, a leap day, dates in 1899 and 1753), text beyond Latin-1,
// and a row of NULLs and empty texts; Country is never given, so every row must read back its
// DEFAULT.
const char* const kEveryTypeScript = R"(
CREATE TABLE [Every Type] (
    Id COUNTER CONSTRAINT pk PRIMARY KEY,
    Name TEXT(50) NOT NULL,
    Flag YESNO, Small BYTE, Short SHORT, Whole LONG, Price CURRENCY, Ratio SINGLE,
    Measure DOUBLE, Amount DECIMAL(18,4), Stamp DATETIME, Key GUID, Notes MEMO,
    Picture LONGBINARY, Code BINARY(8), Country TEXT(20) DEFAULT 'Österreich');
INSERT INTO [Every Type] (Name, Flag, Small, Short, Whole, Price, Ratio, Measure, Amount, Stamp,
    Key, Notes, Picture, Code) VALUES
 ('Ärger «quoted» "x"', True, 255, -32768, 2147483647, 922337203685477.5807, 0.15,
  3.141592653589793, -12345678901234.5678, #2024-02-29 13:45:10#,
  '{12345678-9ABC-DEF0-1234-56789ABCDEF0}', 'line 1' & 'x', 0x00FF10, 0x0102),
 ('Кириллица 中文 😀', False, 0, 0, -2147483648, -0.0001, -1e10, 1e-300, 0.0001,
  #12/31/1899 06:00:00#, NULL, NULL, NULL, NULL),
 ('', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, #1753-01-01#, NULL, '', NULL, NULL)
)";

TEST(AccessWriter, CreatesEmptyDatabasesThatEveryReaderOpens) {
    TTempDir dir;
    // The expected FormatName below ties the format to the extension: .accdb gives ACE12 and .mdb
    // gives Jet4.
    for (const char* name : {"empty.mdb", "empty.accdb"}) {
        const std::string path = (dir.Path() / name).string();
        TAccessCreator::Create(path, "Admin", "");
        TDbConnection connection;
        connection.SetDatabase(path);
        connection.Open();
        // A new database has no user tables.
        EXPECT_TRUE(connection.Tables().empty());
        EXPECT_EQ(connection.FormatName(), std::string(name).find("accdb") != std::string::npos
                                               ? "ACE12 (Access 2007)"
                                               : "Jet4 (Access 2000-2003)");
        // With -S, mdb-tables also lists system tables, so MSysObjects must appear.
        const auto tables = RunCommand("mdb-tables -S " + ShellQuote(path) + " 2>&1");
        EXPECT_EQ(tables.Status, 0) << tables.Output;
        EXPECT_NE(tables.Output.find("MSysObjects"), std::string::npos) << tables.Output;
        // Runs only when the checker is installed.
        if (const auto tool = AccessCheck(); !tool.empty()) {
            const auto check = RunCommand(tool + " " + ShellQuote(path) + " 2>&1");
            EXPECT_EQ(check.Status, 0) << check.Output;
            // The database properties name the Access version the file is made for.
            const bool ace = std::string(name).find("accdb") != std::string::npos;
            EXPECT_NE(
                check.Output.find(ace ? "format\tV2007 [VERSION_12]" : "format\tV2003 [VERSION_4]"),
                std::string::npos)
                << check.Output;
            // mdb-prop reads the MSysDb properties; both formats are expected to carry the same
            // AccessVersion value.
            const auto properties = RunCommand("mdb-prop " + ShellQuote(path) + " MSysDb");
            EXPECT_NE(properties.Output.find("AccessVersion: 09.50"), std::string::npos)
                << properties.Output;
        }
    }
}

class AccessWriterFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(AccessWriterFormats, EveryColumnTypeReadsBackEqualInFourReaders) {
    TTempDir dir;
    const std::string path = (dir.Path() / GetParam()).string();
    TDbConnection script;
    TAccessCreator::Create(path, "Admin", "");
    script.SetDatabase(path);
    script.Open();
    TDbScript run(script);
    std::string text = kEveryTypeScript;
    // Access's & would join texts; the script keeps the literal simple instead.
    text.replace(text.find("'line 1' & 'x'"), 14,
                 "'line 1\r\nline \"2\" ''quoted''" + std::string(5000, 'm') + " end'");
    run.SetSql(text);
    run.Execute();
    script.Close();

    // OurRows joins the columns of each row with '|'.
    const auto rows = OurRows(path, "select * from [Every Type]");
    ASSERT_EQ(rows.size(), 3u);
    const std::string memo = "line 1\r\nline \"2\" 'quoted'" + std::string(5000, 'm') + " end";
    EXPECT_EQ(rows[0], "1|Ärger «quoted» \"x\"|True|255|-32768|2147483647|922337203685477.5807|"
                       "0.15|3.141592653589793|-12345678901234.5678|2024-02-29 13:45:10|"
                       "{12345678-9ABC-DEF0-1234-56789ABCDEF0}|" +
                           memo + "|00FF10|0102|Österreich");
    // -1e10 prints as -10000000000 and 1e-300 as 1E-300; the 1899-12-31 date keeps its 06:00 time.
    EXPECT_EQ(rows[1], "2|Кириллица 中文 😀|False|0|0|-2147483648|-0.0001|-10000000000|1E-300|"
                       "0.0001|1899-12-31 06:00:00|NULL|NULL|NULL|NULL|Österreich");
    // In the third row the NULL Flag reads as False while the other NULLs stay NULL, and the empty
    // Name and Notes read as empty texts, not NULL.
    EXPECT_EQ(rows[2], "3||False|NULL|NULL|NULL|NULL|NULL|NULL|NULL|1753-01-01 00:00:00|NULL||"
                       "NULL|NULL|Österreich");

    const auto exported = RunCommand("mdb-export " + ShellQuote(path) + " 'Every Type'");
    ASSERT_EQ(exported.Status, 0);
    const auto csv = ParseCsv(exported.Output);
    // The header plus three rows; ParseCsv must keep the memo's CR LF inside one field for the
    // count to hold.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[1][1], "Ärger «quoted» \"x\"");
    EXPECT_EQ(csv[1][12], memo);
    EXPECT_EQ(csv[1][10], "02/29/24 13:45:10"); // mdb-export's own date form
    EXPECT_EQ(csv[3][1], "");
    // DECIMAL(18,4) is shown as Numeric (18, 4).
    const auto schema = RunCommand("mdb-schema " + ShellQuote(path) + " 2>/dev/null");
    EXPECT_NE(schema.Output.find("[Amount]\t\t\tNumeric (18, 4)"), std::string::npos)
        << schema.Output;

    if (const auto tool = AccessCheck(); !tool.empty()) {
        const auto dump = dir.Path() / "dump";
        // With --dump, the checker writes one JSON-lines file per table into the dump folder.
        const auto check =
            RunCommand(tool + " " + ShellQuote(path) + " --dump " + ShellQuote(dump.string()));
        EXPECT_EQ(check.Status, 0) << check.Output;
        EXPECT_NE(check.Output.find("table\tEvery Type\t3"), std::string::npos) << check.Output;
        // A short Python script prints the name, memo length, Amount, Key and Price of each dumped
        // row; parse_float=str keeps the decimals exactly as written in the dump.
        const auto values = RunCommand(
            "python3 -c \"import json,sys\nfor l in open(sys.argv[1]):\n r=json.loads(l, "
            "parse_float=str)\n "
            "print(r['Name'], len(r['Notes'] or ''), r['Amount'], r['Key'], r['Price'])\" " +
            ShellQuote((dump / "Every Type.jsonl").string()));
        EXPECT_EQ(values.Output, "Ärger «quoted» \"x\" 5029 -12345678901234.5678 "
                                 "{12345678-9ABC-DEF0-1234-56789ABCDEF0} 922337203685477.5807\n"
                                 "Кириллица 中文 😀 0 0.0001 None -0.0001\n"
                                 " 0 None None None\n");
    }
    // Runs the mdb-reader package from that folder under node, so its installed copy is the one
    // used.
    if (const auto reader = MdbReaderDir(); !reader.empty()) {
        const auto values =
            RunCommand("cd " + ShellQuote(reader) +
                       " && node --input-type=module -e \"import R from "
                       "'mdb-reader'; import {readFileSync} from 'fs'; const t = new "
                       "R(readFileSync(process.argv[1])).getTable('Every Type'); for (const r of "
                       "t.getData()) console.log([r.Name, (r.Notes||'').length, r.Amount, r.Price, "
                       "r.Small].join('|'))\" " +
                       ShellQuote(path));
        // Nulls print as nothing between the separators.
        EXPECT_EQ(values.Output, "Ärger «quoted» \"x\"|5029|-12345678901234.5678|"
                                 "922337203685477.5807|255\n"
                                 "Кириллица 中文 😀|0|0.0001|-0.0001|0\n"
                                 "|0|||\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AccessWriterFormats, ::testing::Values("t.mdb", "t.accdb"));

TEST(AccessWriter, OneHundredThousandRowsFillManyPagesAndReadBackWhole) {
    TTempDir dir;
    const std::string path = (dir.Path() / "big.mdb").string();
    {
        // Writes through TMdbDatabaseWriter directly, with no SQL.
        TMdbDatabaseWriter writer(path, TMdbNewFormat::Jet4);
        TMdbNewTable table;
        table.Name = "Big";
        table.Columns.resize(3);
        table.Columns[0].Name = "Id";
        table.Columns[0].Type = TMdbColumnType::Long;
        table.Columns[1].Name = "Label";
        // Label sets only a length of 40 characters, no Type.
        table.Columns[1].Characters = 40;
        table.Columns[2].Name = "Note";
        table.Columns[2].Type = TMdbColumnType::Memo;
        table.Indexes.resize(2);
        // The primary key has both flags set and ixLabel has neither.
        table.Indexes[0] = {"PrimaryKey", {"Id"}, true, true, {}};
        table.Indexes[1] = {"ixLabel", {"Label"}, false, false, {}};
        auto& rows = writer.CreateTable(table);
        // Every 1000th row gets a 3000-character memo and the rest none, so sum(Len(Note)) is 100
        // × 3000 = 300000, and sum(Id) is 100000 × 100001 / 2 = 5000050000.
        for (int i = 1; i <= 100000; ++i)
            rows.Insert({std::to_string(i), "Label " + std::to_string(i),
                         i % 1000 == 0 ? TMdbInput(std::string(3000, 'n')) : std::nullopt});
        // The writer is committed and destroyed inside this scope, before anything reads the file.
        writer.Commit();
    }
    EXPECT_EQ(OurRows(path, "select count(*), sum(Id), sum(len(Note)) from Big"),
              std::vector<std::string>{"100000|5000050000|300000"});
    const auto exported = RunCommand("mdb-export " + ShellQuote(path) + " Big | wc -l");
    // The header line plus 100000 rows.
    EXPECT_EQ(exported.Output, "100001\n");
    if (const auto tool = AccessCheck(); !tool.empty()) {
        const auto check = RunCommand(tool + " " + ShellQuote(path));
        EXPECT_EQ(check.Status, 0) << check.Output;
        EXPECT_NE(check.Output.find("table\tBig\t100000\tPrimaryKey=ok ixLabel=ok"),
                  std::string::npos)
            << check.Output;
    }
}

TEST(AccessWriter, AFailingChangeLeavesTheFileAsItWasAndNoTemporaryFile) {
    TTempDir dir;
    const std::string path = (dir.Path() / "keep.mdb").string();
    // Code is a text primary key under which 'abc' and 'Äbc' are accepted as different keys.
    TAccessFileWriter::Apply(path, "",
                             {"create table T (Code text(10) primary key, N long)",
                              "insert into T values ('abc', 1), ('Äbc', 2)"});
    const std::string before = ReadBytes(path);
    struct TCase {
        const char* Statement;
        const char* Message;
    };
    // Some cases first create a table, so a failure must also undo a table created earlier in the
    // same Apply call.
    const TCase cases[] = {
        {"create table V (K text(5) primary key); insert into V values ('a'), ('A')",
         "repeat the key of the unique index"},
        {"insert into T values (NULL, 3)", "requires a value"},
        {"insert into T values ('01234567890', 3)", "longer than the 10 characters"},
        {"insert into T values ('x', 2147483648)", "in the range"},
        {"insert into T (Code, Missing) values ('y', 1)", "has no column \"Missing\""},
        {"create table T (a long)", "already exists"},
        {"insert into T values ('z', 1e)", "malformed number '1e'"},
        {"create table U (d datetime); insert into U values ('2024-13-01')", "not a date"},
        {"create table U (d datetime); insert into U values ('2023-02-29')", "not a date"},
    };
    for (const auto& c : cases) {
        // Splits a case that holds two statements separated by ';' into its statements.
        std::vector<std::string> statements = SplitSqlStatements(c.Statement);
        try {
            TAccessFileWriter::Apply(path, "", statements);
            ADD_FAILURE() << c.Statement;
        } catch (const EDbError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos)
                << c.Statement << ": " << error.what();
        }
        // After every failure the file must match its bytes from before, exactly.
        EXPECT_EQ(ReadBytes(path), before) << c.Statement;
    }
    // Only keep.mdb may remain in the folder, so no extra file survives a failed Apply.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.mdb"});
    EXPECT_EQ(OurRows(path, "select Code, N from T"), (std::vector<std::string>{"abc|1", "Äbc|2"}));
}

TEST(AccessWriter, ChangesKeepEarlierTablesAndRows) {
    TTempDir dir;
    const std::string path = (dir.Path() / "grow.accdb").string();
    // Each Apply call changes the existing file; the counter goes on from 2 to 3 in the second
    // call.
    TAccessFileWriter::Apply(
        path, "",
        {"create table A (Id counter, T text)", "insert into A (T) values ('one'), ('two')"});
    TAccessFileWriter::Apply(path, "",
                             {"create table B (X double)", "insert into A (T) values ('three')",
                              "insert into B values (1.5)"});
    EXPECT_EQ(OurRows(path, "select Id, T from A"),
              (std::vector<std::string>{"1|one", "2|two", "3|three"}));
    EXPECT_EQ(OurRows(path, "select X from B"), std::vector<std::string>{"1.5"});
    TAccessFileWriter::Apply(path, "", {"drop table A"});
    TDbConnection connection;
    connection.SetDatabase(path);
    connection.Open();
    // After A is dropped, B is the only table left.
    EXPECT_EQ(connection.Tables(), std::vector<std::string>{"B"});
}

TEST(AccessWriter, AJet4PasswordIsRequiredToOpenTheFile) {
    TTempDir dir;
    const std::string path = (dir.Path() / "secret.mdb").string();
    // A Jet4 file created with a password.
    TAccessCreator::Create(path, "Admin", "s3cr3t Ω");
    TDbConnection connection;
    connection.SetDatabase(path);
    // Opening without the password must throw EDbWrongPassword.
    EXPECT_THROW(connection.Open(), EDbWrongPassword);
    connection.SetPassword("s3cr3t Ω");
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    // Creating an .accdb with a password is refused with EDbError.
    EXPECT_THROW(TAccessCreator::Create((dir.Path() / "secret.accdb").string(), "Admin", "pw"),
                 EDbError);
}

TEST(AccessCreator, CreatesAMissingFileButNotAMissingFolder) {
    TTempDir dir;
    const std::string path = (dir.Path() / "new.mdb").string();
    // Returns true when it created the file and false when the file already existed.
    EXPECT_TRUE(TAccessCreator::CreateIfMissing(path, "Admin", ""));
    EXPECT_FALSE(TAccessCreator::CreateIfMissing(path, "Admin", ""));
    const std::string folder = (dir.Path() / "nowhere").string();
    try {
        // A missing folder is not created; the exact message is checked, its wording included.
        TAccessCreator::CreateIfMissing(folder + "/x.mdb", "Admin", "");
        ADD_FAILURE();
    } catch (const EDbError& error) {
        EXPECT_EQ(std::string(error.what()), "Directory \"" + folder + "\" not exists.");
    }
}

} // namespace
} // namespace tabulex
