/*
 * Tests deletes on Access files changed in place, each run through a connection of its own on a
 * copied fixture or on a table built with TAccessFileWriter. After each change the tests count
 * rows with our reader and compare the bytes with a snapshot taken before, so that only the
 * table's pages may differ. They also require mdb-export and access-check to read the same row
 * count. Statements the writer refuses must leave the file byte for byte as it was, with no
 * journal left behind. Deletes cut short must give the file before or after, and a failing script
 * statement stops the script there.
 */
#include "db/AccessFileWriter.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbScript.h"
#include "db/mdb/AccessReaders.h"
#include "db/mdb/MdbChangeSupport.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbPageWriter.h"
#include "db/mdb/MdbTable.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tabulex {
namespace {

using dbtest::AccessCheck;
using dbtest::ApplyOne;
using dbtest::CopyOf;
using dbtest::ExpectIndependentReadersAgree;
using dbtest::ExpectOnlyTablePagesChanged;
using dbtest::OurRows;
using dbtest::RunCommand;
using dbtest::ShellQuote;
using dbtest::TOneChange;
using test::ReadBytes;
using test::TTempDir;

// Each call opens, changes and drops its own connection, so the next call or check reads the file
// as this statement left it.
void Change(const std::filesystem::path& path, const std::string& statement) {
    dbtest::ChangeAll(path, {statement});
}

// The brackets let table names with spaces, such as "table 1", reach the query as one name.
std::size_t Count(const std::filesystem::path& path, const std::string& table) {
    return OurRows(path.string(), "SELECT * FROM [" + table + "]").size();
}

// One case: the fixture must start with RowsBefore rows and keep RowsAfter, and the statement must
// report the difference. For extdate.accdb, 9 rows less the 4 with ID <= 4 leaves 5, so 4 are
// reported.
struct TFixtureDelete {
    const char* Fixture;
    const char* Statement;
    const char* Table;
    std::size_t RowsBefore;
    std::size_t RowsAfter;
};

class MdbDeleteFixture : public ::testing::TestWithParam<TFixtureDelete> {};

TEST_P(MdbDeleteFixture, DeletesInPlaceAndEveryReaderAgrees) {
    TABULEX_NEEDS_FIXTURES();
    const TFixtureDelete& c = GetParam();
    TTempDir dir;
    const auto path = CopyOf(dir, c.Fixture);
    // Asserted rather than expected, so a fixture of another size stops the case before the
    // reported difference is checked against wrong numbers.
    ASSERT_EQ(Count(path, c.Table), c.RowsBefore);
    // The snapshot is taken before ApplyOne opens the file, because ExpectOnlyTablePagesChanged
    // compares it page by page with the bytes after.
    const std::string before = ReadBytes(path);
    const TOneChange change = ApplyOne(path, c.Table, c.Statement);
    EXPECT_EQ(change.Rows, c.RowsBefore - c.RowsAfter);
    EXPECT_EQ(Count(path, c.Table), c.RowsAfter);
    ExpectOnlyTablePagesChanged(before, ReadBytes(path), change.TablePage);
    ExpectIndependentReadersAgree(path, c.Table, c.RowsAfter);
}

// Between them the cases use a plain WHERE, DELETE *, DELETE Table1.*, a table alias and no WHERE
// at all.
INSTANTIATE_TEST_SUITE_P(
    Versions, MdbDeleteFixture,
    ::testing::Values(
        TFixtureDelete{"V2000/test.mdb", "DELETE FROM Table1 WHERE A = 'abcdefg'", "Table1", 2, 1},
        TFixtureDelete{"V2003/test.mdb", "DELETE * FROM [Table1]", "Table1", 2, 0},
        TFixtureDelete{"V2007/test.accdb", "DELETE Table1.* FROM Table1 WHERE B IS NOT NULL",
                       "Table1", 2, 0},
        TFixtureDelete{"V2010/test.accdb", "DELETE FROM Table1 t WHERE t.A = 'abcdefg'", "Table1",
                       2, 1},
        TFixtureDelete{"V2016/longtext.accdb", "DELETE FROM Table1", "Table1", 1, 0},
        TFixtureDelete{"V2019/extdate.accdb", "DELETE FROM Table1 WHERE ID <= 4", "Table1", 9, 5}));

// The saved queries of a file survive changes of its rows unchanged.
TEST(MdbDelete, KeepsSavedQueries) {
    TABULEX_NEEDS_FIXTURES();
    // Saved queries are seen only through access-check's output, so the test is skipped without
    // it.
    const auto tool = AccessCheck();
    if (tool.empty())
        GTEST_SKIP() << "needs access-check and Java";
    struct TCase {
        const char* Fixture;
        const char* Table;
        const char* Insert;
        const char* Update;
    };
    const TCase cases[] = {
        {"queries/parameters.accdb", "table 1", "INSERT INTO [table 1] (ID, text1) VALUES (9, 'q')",
         "UPDATE [table 1] SET text2 = text1 & '!'"},
        {"queries/pivot.mdb", "t_pivot", "INSERT INTO t_pivot VALUES ('nuovo', 1.5, #2013-01-02#)",
         "UPDATE t_pivot SET c_val = c_val * 2 WHERE c_cod = 'piero'"}};
    for (const auto& [fixture, table, insert, update] : cases) {
        SCOPED_TRACE(fixture);
        TTempDir dir;
        const auto path = CopyOf(dir, fixture);
        // Keeps only lines that begin with "query\t" (rfind at position 0 tests a prefix), so the
        // table lines whose row counts change do not enter the comparison.
        auto queries = [&] {
            std::istringstream output(
                RunCommand(tool + " " + ShellQuote(path.string()) + " 2>&1").Output);
            std::string lines;
            for (std::string line; std::getline(output, line);)
                if (line.rfind("query\t", 0) == 0)
                    lines += line + "\n";
            return lines;
        };
        const std::string before = queries();
        // A fixture without saved queries would make both later comparisons pass on two empty
        // strings.
        EXPECT_NE(before, "");
        Change(path, insert);
        Change(path, update);
        EXPECT_EQ(queries(), before);
        Change(path, std::string("DELETE FROM [") + table + "]");
        EXPECT_EQ(Count(path, table), 0u);
        EXPECT_EQ(queries(), before);
        ExpectIndependentReadersAgree(path, table, 0);
    }
}

// Statements this writer cannot run yet are refused and the file stays byte for byte.
TEST(MdbDelete, RefusesWhatItCannotDoAndLeavesTheFileAlone) {
    TABULEX_NEEDS_FIXTURES();
    struct TCase {
        const char* Fixture;
        const char* Statement;
        const char* Message;
    };
    const TCase cases[] = {
        {"V2010/complex.accdb", "DELETE FROM Table1", "live in a table of their own"},
        {"V1997/test.mdb", "DELETE FROM Table1", "can read but not change"},
        {"V2003/test.mdb", "DELETE FROM Nowhere", "\"Nowhere\" does not exist"},
        {"V2003/test.mdb", "DELETE FROM MSysObjects", "belongs to Access itself"},
        {"V2003/test.mdb", "DELETE FROM Table1, Table2 WHERE 1 = 1", "joined tables"},
        {"V2003/test.mdb", "DELETE FROM Table1 WHERE NoSuchColumn = 1", "NoSuchColumn"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Statement);
        TTempDir dir;
        const auto path = CopyOf(dir, c.Fixture);
        const std::string before = ReadBytes(path);
        // Either the statement throws EDbError with a message holding the case's fragment, or the
        // case fails as having run.
        try {
            Change(path, c.Statement);
            ADD_FAILURE() << "the statement ran";
        } catch (const EDbError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
        // Both the bytes and the absence of a journal are checked, so a refusal may come neither
        // after a page is written nor after a journal is opened.
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
    }
}

// A table large enough for B-trees of several levels, with a text index and long values.
void MakeLargeTable(const std::filesystem::path& path, int rows) {
    // The Code values come from i * 7919 % rows, so they follow a different order than Id. With
    // 3000 rows, for example, row 1 gets code 1919.
    std::vector<std::string> statements{
        "CREATE TABLE Items (Id LONG CONSTRAINT pk PRIMARY KEY, Code TEXT(60), Notes MEMO)",
        "CREATE INDEX ixCode ON Items (Code)"};
    std::string insert = "INSERT INTO Items (Id, Code, Notes) VALUES ";
    for (int i = 1; i <= rows; ++i) {
        if (i > 1)
            insert += ", ";
        // Every fifth row gets a 3000-character note; the others get 20 characters.
        insert += "(" + std::to_string(i) + ", 'code number " + std::to_string(i * 7919 % rows) +
                  " of the items table', '" + std::string(i % 5 == 0 ? 3000 : 20, 'n') + "')";
    }
    statements.push_back(insert);
    TAccessFileWriter::Apply(path.string(), "", statements);
}

TEST(MdbDelete, KeepsMultiLevelIndexesWholeWhenPagesEmpty) {
    TTempDir dir;
    for (const char* name : {"large.mdb", "large.accdb"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        MakeLargeTable(path, 3000);
        // Scattered rows, then a run that empties whole leaf pages of the primary key.
        Change(path, "DELETE FROM Items WHERE Id Mod 3 = 0");
        // 3000 rows less the 1000 with Id divisible by 3 leaves 2000.
        EXPECT_EQ(Count(path, "Items"), 2000u);
        Change(path, "DELETE FROM Items WHERE Id > 500 AND Id < 2500");
        // Of Ids 501 to 2499, 667 are multiples of 3 and already gone, so 1332 more go, leaving
        // 668.
        EXPECT_EQ(Count(path, "Items"), 668u);
        // Surviving rows with Id divisible by 5 but not by 3 number 67 among Ids 1 to 500 and 67
        // among Ids 2500 to 3000.
        EXPECT_EQ(OurRows(path.string(), "SELECT Count(*) FROM Items WHERE Len(Notes) = 3000"),
                  std::vector<std::string>{"134"});
        ExpectIndependentReadersAgree(path, "Items", 668);
        Change(path, "DELETE FROM Items");
        EXPECT_EQ(Count(path, "Items"), 0u);
        ExpectIndependentReadersAgree(path, "Items", 0);
    }
}

// After a stop at any page write, or a kill at any moment, the next open gives exactly the
// file before or the file after the statement.
TEST(MdbDelete, AStatementCutShortLeavesTheFileBeforeOrAfter) {
    TTempDir dir;
    const auto original = dir / "original.mdb";
    MakeLargeTable(original, 3000);
    // Both halves of the OR overlap, so the statement removes rows from across the whole key
    // range.
    dbtest::ExpectCutShortLeavesBeforeOrAfter(original, dir / "work.mdb",
                                              {"DELETE FROM Items WHERE Id Mod 2 = 0 OR Id > 2000"},
                                              "SELECT Count(*) FROM Items");
}

// A script runs its statements in order; the failing one ends it and the file stays as after
// the statement before.
TEST(MdbDelete, AFailingScriptStatementLeavesTheFileAsAfterTheOneBefore) {
    TTempDir dir;
    const auto path = dir / "script.mdb";
    MakeLargeTable(path, 50);
    TDbConnection connection;
    connection.SetDatabase(path.string());
    connection.Open();
    TDbScript script(connection);
    // The first two statements remove 10 rows each, leaving 30 of 50. The third names an unknown
    // column and ends the script, so the fourth never runs.
    script.SetSql("DELETE FROM Items WHERE Id <= 10;\n"
                  "DELETE FROM Items WHERE Id <= 20;\n"
                  "DELETE FROM Items WHERE Nothing = 1;\n"
                  "DELETE FROM Items;\n");
    try {
        script.Execute();
        ADD_FAILURE() << "the script ran to its end";
    } catch (const EDbSqlError& error) {
        // The statement the error names has its trailing semicolon and newline stripped.
        EXPECT_EQ(error.Statement(), "DELETE FROM Items WHERE Nothing = 1");
    }
    // The connection is closed before the file is counted and handed to the outside readers.
    connection.Close();
    EXPECT_EQ(Count(path, "Items"), 30u);
    ExpectIndependentReadersAgree(path, "Items", 30);
}

} // namespace
} // namespace tabulex
