/*
 * Checks that INSERT, UPDATE, INSERT ... SELECT and DELETE change Access files in place. The
 * statements run on copies of fixture files and on tables built by MakeItems. After a change the
 * tests check the row counts, that stored index entries ascend, that each index's usage map covers
 * exactly its pages, and that independent readers agree on the table. A refused statement must
 * leave the file byte for byte with no journal. A run cut short must leave the file as it was
 * before or after. TSmallSpillBound shrinks the page writer's in-memory bound so that changed
 * pages reach the file before commit.
 */
#include "db/AccessFileWriter.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbScript.h"
#include "db/DbTestUtil.h"
#include "db/mdb/MdbChangeSupport.h"
#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbPageWriter.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbUsageMap.h"
#include "db/mdb/MdbValue.h"
#include "db/mdb/StoredIndex.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tabulex {
namespace {

using dbtest::ApplyOne;
using dbtest::ChangeAll;
using dbtest::CopyOf;
using dbtest::ExpectIndependentReadersAgree;
using dbtest::ExpectOnlyTablePagesChanged;
using dbtest::OurRows;
using dbtest::RunCommand;
using dbtest::ShellQuote;
using dbtest::TOneChange;
using test::ReadBytes;
using test::TTempDir;

std::vector<std::string> Rows(const std::filesystem::path& path, const std::string& sql) {
    return OurRows(path.string(), sql);
}

// The leaf entries of every index of the table, in stored order, ascend strictly.
void ExpectIndexesInOrder(const std::filesystem::path& path, const std::string& table) {
    const auto file = TMdbFile::Open(path.string(), {});
    for (const auto& index : dbtest::StoredIndexes(*file, file->Table(table)->DefPage())) {
        // Each entry is compared with the one before it. It must have a greater key, or an equal
        // key with a greater row id, so a repeated (key, row) pair fails. An index of zero or one
        // entries passes. ASSERT_TRUE stops at the first bad pair.
        for (std::size_t i = 1; i < index.Keys.size(); ++i) {
            ASSERT_TRUE(
                index.Keys[i - 1] < index.Keys[i] ||
                (index.Keys[i - 1] == index.Keys[i] && index.RowIds[i - 1] < index.RowIds[i]))
                << "entry " << i << ": " << dbtest::Hex(index.Keys[i - 1]) << " "
                << index.RowIds[i - 1] << " / " << dbtest::Hex(index.Keys[i]) << " "
                << index.RowIds[i];
        }
    }
}

//! One statement on a copy of a fixture: the table's rows after it, and a query that counts
//! the rows it changed.
struct TFixtureChange {
    // Fixture is a path given to CopyOf; the statement runs on the copy, never on the fixture
    // itself.
    const char* Fixture;
    const char* Table;
    std::string Statement;
    // Rows is the table's row count after the statement, which the independent readers must all
    // report.
    std::size_t Rows;
    const char* Check;
    // Changed is both the count ApplyOne reports and the single value the Check query must return.
    std::size_t Changed;
};

class MdbChangeFixture : public ::testing::TestWithParam<TFixtureChange> {};

TEST_P(MdbChangeFixture, ChangesInPlaceAndEveryReaderAgrees) {
    TABULEX_NEEDS_FIXTURES();
    const TFixtureChange& c = GetParam();
    TTempDir dir;
    const auto path = CopyOf(dir, c.Fixture);
    // The whole file is read before the change so that ExpectOnlyTablePagesChanged can compare it
    // byte for byte with the file afterwards, given the table's page from the change.
    const std::string before = ReadBytes(path);
    const TOneChange change = ApplyOne(path, c.Table, c.Statement);
    EXPECT_EQ(change.Rows, c.Changed);
    EXPECT_EQ(Rows(path, c.Check), std::vector<std::string>{std::to_string(c.Changed)});
    ExpectOnlyTablePagesChanged(before, ReadBytes(path), change.TablePage);
    ExpectIndexesInOrder(path, c.Table);
    ExpectIndependentReadersAgree(path, c.Table, c.Rows);
}

// Every case inserts one row except the last, which inserts two. Rows is the count after the
// insert, so the V2010 table goes from 2 rows to 4. The currency case stores the lowest value a
// Currency column holds.
INSTANTIATE_TEST_SUITE_P(
    Inserts, MdbChangeFixture,
    ::testing::Values(
        TFixtureChange{"V2000/test.mdb", "Table1",
                       "INSERT INTO Table1 (A, B, C, D, E, F, G, H, I) VALUES ('new', 'middle', 7, "
                       "-5, 123456, 2.5, #2020-02-29 13:45:00#, 12.3456, True)",
                       3, "SELECT Count(*) FROM Table1 WHERE B = 'middle' AND E = 123456", 1},
        TFixtureChange{"V2003/test.mdb", "Table1",
                       "INSERT INTO Table1 VALUES ('zz', 'aaa', 1, 2, 3, 4.5, "
                       "'2001-01-01', 1, False)",
                       3, "SELECT Count(*) FROM Table1 WHERE A = 'zz' AND NOT I", 1},
        TFixtureChange{"V2007/test.accdb", "Table1",
                       "INSERT INTO Table1 (A, B, I) VALUES ('abc', 'b2', Yes)", 3,
                       "SELECT Count(*) FROM Table1 WHERE B = 'b2' AND A = 'abc'", 1},
        TFixtureChange{"V2016/longtext.accdb", "Table1",
                       "INSERT INTO Table1 (ID, LongText) VALUES (2, '" + std::string(9000, 'w') +
                           "')",
                       2, "SELECT Count(*) FROM Table1 WHERE Len(LongText) = 9000 AND ID = 2", 1},
        TFixtureChange{"V2016/currency.accdb", "Table",
                       "INSERT INTO [Table] VALUES (2, -922337203685477.5808)", 2,
                       "SELECT Count(*) FROM [Table] WHERE ID = 2 AND Money < -922337203685477", 1},
        TFixtureChange{
            "V2016/withdeletedcol.accdb", "Table1",
            "INSERT INTO Table1 (col1, col2, col3, col5, col6, col7, col8) VALUES (10, 11, "
            "12, 14, 15, 16, 17)",
            2, "SELECT Count(*) FROM Table1 WHERE col1 = 10 AND col8 = 17 AND col5 = 14", 1},
        TFixtureChange{"V2016/withinsertedcol.accdb", "Table1",
                       "INSERT INTO Table1 (col1, col2, col3) VALUES (No, Yes, Yes)", 2,
                       "SELECT Count(*) FROM Table1 WHERE NOT col1 AND col2 AND col3", 1},
        TFixtureChange{"queries/parameters.accdb", "table 1",
                       "INSERT INTO [table 1] (ID, text1, [date 1]) VALUES (77, 'x', #2001-10-10#)",
                       3, "SELECT Count(*) FROM [table 1] WHERE ID = 77", 1},
        // Text keys in the order of Access 2010, with punctuation and passed-over hyphens.
        TFixtureChange{"V2010/test.accdb", "Table1",
                       "INSERT INTO Table1 (A, B, I) VALUES ('Co-op''s (No. 7)', "
                       "'x-y, z: {1}!', Yes), ('b', 'B-', No)",
                       4, "SELECT Count(*) FROM Table1 WHERE A IN ('Co-op''s (No. 7)', 'b')", 2}));

// Updates leave the row count as it was. Changed counts the rows that match the WHERE clause: the
// V2003 case has no WHERE and changes both rows.
INSTANTIATE_TEST_SUITE_P(
    Updates, MdbChangeFixture,
    ::testing::Values(
        TFixtureChange{"V2000/test.mdb", "Table1",
                       "UPDATE Table1 SET E = E + 1, B = B & 'x', G = #2021-03-04# WHERE A = 'a'",
                       2, "SELECT Count(*) FROM Table1 WHERE E = 1 AND B = 'bx' AND C = 0", 1},
        TFixtureChange{"V2003/test.mdb", "Table1", "UPDATE Table1 SET H = H * 2, I = NOT I", 2,
                       "SELECT Count(*) FROM Table1 WHERE H IN (7, 0)", 2},
        TFixtureChange{"V2007/test.accdb", "Table1",
                       "UPDATE Table1 t SET t.F = t.F / 2 WHERE t.D = 222", 2,
                       "SELECT Count(*) FROM Table1 WHERE F > 222 AND F < 223", 1},
        TFixtureChange{"V2016/longtext.accdb", "Table1",
                       "UPDATE Table1 SET LongText = LongText & LongText", 1,
                       "SELECT Count(*) FROM Table1 WHERE Len(LongText) > 255", 1},
        TFixtureChange{"queries/parameters.accdb", "table 1",
                       "UPDATE [table 1] SET text2 = 'changed' WHERE ID = 1", 2,
                       "SELECT Count(*) FROM [table 1] WHERE text2 = 'changed'", 1},
        TFixtureChange{"V2010/test.accdb", "Table1",
                       "UPDATE Table1 SET A = UCase(A) & '-2010', B = 'it''s ' & B", 2,
                       "SELECT Count(*) FROM Table1 WHERE A LIKE '*-2010' AND B LIKE 'it''s *'",
                       2}));

// The first case copies every row of the table into itself, doubling 2 rows to 4. The second
// copies only the one row with D = 222, giving 3.
INSTANTIATE_TEST_SUITE_P(
    InsertSelects, MdbChangeFixture,
    ::testing::Values(
        TFixtureChange{"V2000/test.mdb", "Table1",
                       "INSERT INTO Table1 SELECT A & '2', B, C, D, E + 1, F, G, H, I FROM Table1",
                       4, "SELECT Count(*) FROM Table1 WHERE A LIKE '*2'", 2},
        TFixtureChange{"V2007/test.accdb", "Table1",
                       "INSERT INTO Table1 (B, A, E) SELECT 'from ' & A, 'x', E + 10 FROM Table1 "
                       "WHERE D = 222",
                       3, "SELECT Count(*) FROM Table1 WHERE B LIKE 'from *' AND A = 'x'", 1}));

// A table of our own writer's, with a primary key, a text index and long values.
void MakeItems(const std::filesystem::path& path, int rows) {
    // Id is a COUNTER, so the rows get Ids 1..rows. Because 7919 and 100000 share no factor, the
    // codes never repeat for fewer than 100000 rows: i = 1, 2, 3 give 'code 7919', 'code 15838'
    // and 'code 23757'. Every fifth row has 3000 characters of Notes and the others have 20.
    std::vector<std::string> statements{
        "CREATE TABLE Items (Id COUNTER CONSTRAINT pk PRIMARY KEY, Code TEXT(60), Notes MEMO)",
        "CREATE UNIQUE INDEX ixCode ON Items (Code)"};
    for (int i = 1; i <= rows; ++i)
        statements.push_back("INSERT INTO Items (Code, Notes) VALUES ('code " +
                             std::to_string(i * 7919 % 100000) + "', '" +
                             std::string(i % 5 == 0 ? 3000 : 20, 'n') + "')");
    // Only the CREATE TABLE and CREATE INDEX go through Apply. Each row is then added by its own
    // ChangeAll statement, so the indexes grow through the in-place insert path and split as they
    // fill.
    TAccessFileWriter::Apply(path.string(), "", {statements.begin(), statements.begin() + 2});
    ChangeAll(path, {statements.begin() + 2, statements.end()});
}

// Access keeps a usage map of each index's own pages: together they name every index page of
// the table, each page once, each index's root in its own map.
void ExpectIndexUsageMapsWhole(const std::filesystem::path& path, const std::string& table) {
    std::uint32_t tdef = 0;
    {
        // The file object lives only in this scope and is released before the page writer opens
        // the same path.
        const auto file = TMdbFile::Open(path.string(), {});
        tdef = file->Table(table)->DefPage();
    }
    TMdbPageWriter pages(path);
    std::set<std::uint32_t> indexPages;
    for (std::uint32_t page = 0; page < pages.PageCount(); ++page) {
        const TMdbPageBytes& bytes = pages.Read(page);
        // A page is counted as one of this table's index pages when its first byte is 0x03 or 0x04
        // and the four bytes at offset 4 name the table definition page.
        if ((bytes[0] == 0x03 || bytes[0] == 0x04) && MdbU32(bytes.data() + 4) == tdef)
            indexPages.insert(page);
    }
    std::set<std::uint32_t> mapped;
    for (const TMdbStoredIndex& index : TMdbDefinition::Read(pages, tdef, table).Indexes) {
        // Each index's root must be in its own map, and no page may appear in two maps. The union
        // of the maps must then equal the scanned index pages.
        const std::vector<std::uint32_t> own = TMdbUsageMap(pages, index.UsageMap).Pages();
        EXPECT_NE(std::find(own.begin(), own.end(), index.Root), own.end());
        for (const std::uint32_t page : own)
            EXPECT_TRUE(mapped.insert(page).second) << "page " << page << " in two maps";
    }
    EXPECT_EQ(mapped, indexPages);
    // More than four index pages for two indexes shows that pages really split.
    EXPECT_GT(indexPages.size(), 4u);
}

// Enough rows in random key order that leaves and the root split, in both formats.
TEST(MdbInsert, SplitsIndexPagesAndKeepsEveryIndexWhole) {
    TTempDir dir;
    for (const char* name : {"items.mdb", "items.accdb"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        MakeItems(path, 3000);
        EXPECT_EQ(Rows(path, "SELECT Count(*), Min(Id), Max(Id) FROM Items"),
                  std::vector<std::string>{"3000|1|3000"});
        // Every fifth of 3000 rows has long Notes: 600.
        EXPECT_EQ(Rows(path, "SELECT Count(*) FROM Items WHERE Len(Notes) = 3000"),
                  std::vector<std::string>{"600"});
        const auto file = TMdbFile::Open(path.string(), {});
        const auto indexes = dbtest::StoredIndexes(*file, file->Table("Items")->DefPage());
        // Two stored indexes, pk and ixCode, and each holds one entry per row.
        ASSERT_EQ(indexes.size(), 2u);
        for (const auto& index : indexes)
            EXPECT_EQ(index.Keys.size(), 3000u);
        ExpectIndexesInOrder(path, "Items");
        ExpectIndexUsageMapsWhole(path, "Items");
        ExpectIndependentReadersAgree(path, "Items", 3000);
    }
}

// Numbers once handed out never return, even when their rows are gone.
TEST(MdbInsert, AutoNumbersGoOnPastDeletedRows) {
    TTempDir dir;
    const auto path = dir / "auto.mdb";
    // Ids 1..10, then 6..10 are deleted.
    MakeItems(path, 10);
    ChangeAll(path, {"DELETE FROM Items WHERE Id > 5"});
    ChangeAll(path, {"INSERT INTO Items (Code) VALUES ('after')",
                     "INSERT INTO Items (Id, Code) VALUES (40, 'by hand')",
                     "INSERT INTO Items (Code) VALUES ('last')"});
    // The next AutoNumber is 11, not 6. A hand-given 40 moves the counter on, so the row after it
    // gets 41.
    EXPECT_EQ(Rows(path, "SELECT Id FROM Items WHERE Id > 5 ORDER BY Id"),
              (std::vector<std::string>{"11", "40", "41"}));
    // Five rows kept plus three inserted gives 8.
    ExpectIndependentReadersAgree(path, "Items", 8);
}

// The statement is refused with a message holding message and naming it; the file stays
// byte for byte, no journal left behind.
void ExpectRefusedAndUnchanged(const std::filesystem::path& path, const std::string& statement,
                               const std::string& message) {
    SCOPED_TRACE(statement);
    const std::string before = ReadBytes(path);
    // Only EDbSqlError is caught, and the error's Statement() must be the exact text that was
    // passed.
    try {
        ChangeAll(path, {statement});
        ADD_FAILURE() << "the statement ran";
    } catch (const EDbSqlError& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        EXPECT_EQ(error.Statement(), statement);
    }
    // The file's bytes must equal those read before the statement, and no journal file may be left
    // at its path.
    EXPECT_TRUE(ReadBytes(path) == before);
    EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
}

// What Access would refuse, and what this writer cannot do yet, leaves the file alone.
TEST(MdbInsert, RefusesAndLeavesTheFileByteForByte) {
    TTempDir dir;
    const auto path = dir / "refuse.mdb";
    MakeItems(path, 20);
    struct TCase {
        std::string Statement;
        const char* Message;
    };
    // The cases are: Id 3 already in pk; 'CODE 7919' repeating row 1's 'code 7919' in the unique
    // ixCode, with case ignored; a character the message names by code point; 61 characters for a
    // TEXT(60) column; an unknown column; an unknown table; and a system table.
    const TCase cases[] = {
        {"INSERT INTO Items (Id, Code) VALUES (3, 'fresh')", "\"pk\" of the table \"Items\""},
        {"INSERT INTO Items (Code) VALUES ('CODE 7919')", "already holds the value \"CODE 7919\""},
        {"INSERT INTO Items (Code) VALUES ('snow \xE2\x98\x83')", "U+2603"},
        {"INSERT INTO Items (Code) VALUES ('" + std::string(61, 'x') + "')", "Code"},
        {"INSERT INTO Items (Nothing) VALUES (1)", "no column \"Nothing\""},
        {"INSERT INTO Nowhere VALUES (1)", "\"Nowhere\" does not exist"},
        {"INSERT INTO MSysObjects (Id) VALUES (1)", "belongs to Access itself"},
    };
    for (const TCase& c : cases)
        ExpectRefusedAndUnchanged(path, c.Statement, c.Message);
}

// Text keys with a character whose weight in the order of Access 2010 is not known are
// refused naming the index and the character; Jet3 files are read-only.
TEST(MdbInsert, RefusesWhatItCannotWriteInAccessFiles) {
    TABULEX_NEEDS_FIXTURES();
    struct TCase {
        const char* Fixture;
        const char* Statement;
        const char* Message;
    };
    const TCase cases[] = {
        {"V2010/test.accdb", "INSERT INTO Table1 (A, I) VALUES ('caf\xC3\xA9', Yes)",
         "cannot order the character U+00E9"},
        {"V2010/test.accdb", "UPDATE Table1 SET B = B & '\xE2\x80\x93'", "U+2013"},
        {"V1997/test.mdb", "INSERT INTO Table1 (A, I) VALUES ('only', Yes)",
         "can read but not change"}};
    for (const auto& [fixture, statement, message] : cases) {
        SCOPED_TRACE(statement);
        // A fresh directory and copy for each case keeps one case's outcome from reaching the
        // next.
        TTempDir dir;
        const auto path = CopyOf(dir, fixture);
        const std::string before = ReadBytes(path);
        try {
            ChangeAll(path, {statement});
            ADD_FAILURE() << "the statement ran";
        } catch (const EDbError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
        EXPECT_TRUE(ReadBytes(path) == before);
        EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
    }
}

// A file whose permissions forbid writing stays as it is, whoever runs the change.
TEST(MdbInsert, LeavesAReadOnlyFileAlone) {
    TTempDir dir;
    const auto path = dir / "readonly.mdb";
    MakeItems(path, 3);
    // Read permission only, for owner, group and others.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const std::string before = ReadBytes(path);
    // All three kinds of change must throw EDbReadOnly, and the file must keep every byte.
    for (const char* statement : {"INSERT INTO Items (Code) VALUES ('x')",
                                  "UPDATE Items SET Code = 'y'", "DELETE FROM Items"}) {
        SCOPED_TRACE(statement);
        try {
            ChangeAll(path, {statement});
            ADD_FAILURE() << "the statement ran";
        } catch (const EDbReadOnly& error) {
            EXPECT_NE(std::string(error.what()).find("may not be written"), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(ReadBytes(path) == before);
    }
}

// In a run of statements, the failing one is undone alone: the file stays as after the one
// before it.
TEST(MdbInsert, AFailingStatementKeepsTheOnesBefore) {
    TTempDir dir;
    const auto path = dir / "run.accdb";
    MakeItems(path, 5);
    TDbConnection connection;
    connection.SetDatabase(path.string());
    connection.Open();
    TDbScript script(connection);
    // The third statement repeats 'six' from the first in the unique ixCode. It fails with its
    // 'eight' undone as well, and the fourth statement never runs. The file keeps rows 6 'six' and
    // 7 'seven', and 5 + 2 = 7 rows.
    script.SetSql("INSERT INTO Items (Code) VALUES ('six');\n"
                  "INSERT INTO Items (Code, Notes) VALUES ('seven', '" +
                  std::string(5000, 's') +
                  "');\n"
                  "INSERT INTO Items (Code) VALUES ('eight'), ('six');\n"
                  "INSERT INTO Items (Code) VALUES ('nine');\n");
    try {
        script.Execute();
        ADD_FAILURE() << "the script ran to its end";
    } catch (const EDbSqlError& error) {
        EXPECT_EQ(error.Statement(), "INSERT INTO Items (Code) VALUES ('eight'), ('six')");
    }
    // The connection is closed before the file is read through another path.
    connection.Close();
    EXPECT_EQ(Rows(path, "SELECT Code FROM Items WHERE Id > 5 ORDER BY Id"),
              (std::vector<std::string>{"six", "seven"}));
    ExpectIndependentReadersAgree(path, "Items", 7);
}

// UPDATE: expressions over the row, any WHERE the SQL engine reads; keys that move along
// succeed, keys that would repeat are refused with the file unchanged.
TEST(MdbUpdate, ChangesRowsInPlaceAndKeepsEveryIndexWhole) {
    TTempDir dir;
    for (const char* name : {"update.mdb", "update.accdb"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        MakeItems(path, 600);
        // Id Mod 3 = 0 picks 200 of the 600 rows. Their Notes become 2 + 4000 = 4002 characters.
        ChangeAll(path, {"UPDATE Items SET Code = Code & ' changed', Notes = Left(Notes, 2) & "
                         "String(4000, 'u') WHERE Id Mod 3 = 0"});
        EXPECT_EQ(Rows(path, "SELECT Count(*) FROM Items WHERE Code LIKE '* changed' AND "
                             "Len(Notes) = 4002"),
                  std::vector<std::string>{"200"});
        // Ids above 100 move up by 1000. No new Id meets an old one, since the old Ids stop at
        // 600, so the count stays 600 and the max becomes 1600.
        ChangeAll(path, {"UPDATE [Items] AS i SET i.Id = i.Id + 1000 WHERE i.Id > 100"});
        EXPECT_EQ(Rows(path, "SELECT Count(*), Max(Id) FROM Items"),
                  std::vector<std::string>{"600|1600"});
        // The row found by Id must give back the same Id when looked up by its rowid.
        const auto rowId = Rows(path, "SELECT rowid FROM Items WHERE Id = 1101");
        ASSERT_EQ(rowId.size(), 1u);
        EXPECT_EQ(Rows(path, "SELECT Id FROM Items WHERE rowid = " + rowId[0]),
                  std::vector<std::string>{"1101"});
        // WHERE key = number finds its row through the primary key.
        ChangeAll(path, {"UPDATE Items SET Notes = 'sought' WHERE Id = 1200",
                         "DELETE FROM Items WHERE Id = 1300"});
        ChangeAll(path, {"DELETE FROM Items WHERE [Items].[Id] = 1301"});
        EXPECT_EQ(Rows(path, "SELECT Id FROM Items WHERE Notes = 'sought'"),
                  std::vector<std::string>{"1200"});
        EXPECT_EQ(Rows(path, "SELECT Count(*) FROM Items WHERE Id IN (1300, 1301)"),
                  std::vector<std::string>{"0"});
        ExpectIndexesInOrder(path, "Items");
        // 600 rows minus the deleted 1300 and 1301 gives 598.
        ExpectIndependentReadersAgree(path, "Items", 598);
        const std::string before = ReadBytes(path);
        try {
            // Nine rows would all take Code 'same' in the unique ixCode. The whole statement is
            // refused and the file keeps every byte.
            ChangeAll(path, {"UPDATE Items SET Code = 'same' WHERE Id < 10"});
            ADD_FAILURE() << "the statement ran";
        } catch (const EDbSqlError& error) {
            EXPECT_NE(std::string(error.what()).find("ixCode"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(ReadBytes(path) == before);
        EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
    }
}

// INSERT ... SELECT: rows of the table itself are all read before the first is added, so
// the table doubles once; the count of selected values must match the columns.
TEST(MdbInsert, InsertsTheRowsOfAQuery) {
    TTempDir dir;
    const auto path = dir / "select.accdb";
    MakeItems(path, 300);
    // Rows with Id <= 200 are copied as new rows with Ids 301..500. The count is 200 and the max
    // Id is 500.
    const TOneChange change = ApplyOne(path, "Items",
                                       "INSERT INTO Items (Code, Notes) SELECT Code & ' copy', "
                                       "Notes FROM Items WHERE Id <= 200 ORDER BY Id DESC");
    EXPECT_EQ(change.Rows, 200u);
    EXPECT_EQ(Rows(path, "SELECT Count(*), Max(Id) FROM Items WHERE Code LIKE '* copy'"),
              std::vector<std::string>{"200|500"});
    // Long Notes: 60 in the original 300 rows and 40 in the 200 copies, 100 in all.
    EXPECT_EQ(Rows(path, "SELECT Count(*) FROM Items WHERE Len(Notes) = 3000"),
              std::vector<std::string>{"100"});
    ExpectIndexesInOrder(path, "Items");
    ExpectIndependentReadersAgree(path, "Items", 500);
    struct TCase {
        const char* Statement;
        const char* Message;
    };
    // Two values for one column; copies of rows 1 and 2 repeating their own codes in ixCode; an
    // unknown column; and a statement that cannot be parsed.
    const TCase cases[] = {
        {"INSERT INTO Items (Code) SELECT Code, Notes FROM Items", "selects 2 values for 1"},
        {"INSERT INTO Items (Code) SELECT Code FROM Items WHERE Id < 3", "already holds"},
        {"INSERT INTO Items (Code) SELECT Nothing FROM Items", "Nothing"},
        {"INSERT INTO Items (Code SELECT Code FROM Items", "cannot be read"},
    };
    for (const TCase& c : cases)
        ExpectRefusedAndUnchanged(path, c.Statement, c.Message);
}

// UPDATE over joined tables, as Access writes it: the first table's rows change, once each
// however many rows of the other match; the other table's columns cannot be set.
TEST(MdbUpdate, ChangesTheFirstOfJoinedTables) {
    TTempDir dir;
    const auto path = dir / "join.accdb";
    MakeItems(path, 50);
    TAccessFileWriter::Apply(path.string(), "",
                             {"CREATE TABLE Prices (Code TEXT(60), Price LONG)"});
    // Item 1's code has two prices and item 2's has one. Item 3's price of 0 fails the WHERE
    // clause.
    ChangeAll(path, {"INSERT INTO Prices VALUES ('code 7919', 5), ('code 7919', 6), "
                     "('code 15838', 7), ('code 23757', 0)"});
    const TOneChange change =
        ApplyOne(path, "Items",
                 "UPDATE Items AS i INNER JOIN Prices AS p ON i.Code = p.Code SET i.Notes = "
                 "'price ' & p.Price, [i].[Code] = i.Code & ' x' WHERE p.Price > 1");
    // Item 1 matches two Prices rows but changes once, so two rows change.
    EXPECT_EQ(change.Rows, 2u);
    EXPECT_EQ(Rows(path, "SELECT Id, Code FROM Items WHERE Notes LIKE 'price *' ORDER BY Id"),
              (std::vector<std::string>{"1|code 7919 x", "2|code 15838 x"}));
    // Prices itself is untouched: its three rows above 1 stay.
    EXPECT_EQ(Rows(path, "SELECT Count(*) FROM Prices WHERE Price > 1"),
              std::vector<std::string>{"3"});
    ExpectIndexesInOrder(path, "Items");
    ExpectIndependentReadersAgree(path, "Items", 50);
    const std::string before = ReadBytes(path);
    try {
        // Setting a column of the second table must be refused with the file unchanged.
        ChangeAll(path, {"UPDATE Items INNER JOIN Prices ON Items.Code = Prices.Code SET "
                         "Prices.Price = 1"});
        ADD_FAILURE() << "the statement ran";
    } catch (const EDbSqlError& error) {
        EXPECT_NE(std::string(error.what()).find("only the columns of the first table, \"Items\""),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(ReadBytes(path) == before);
}

void ExpectCutShortBeforeOrAfter(const TTempDir& dir, const std::vector<std::string>& change,
                                 const std::string& count) {
    // Each call builds its own 300-row original in the directory and hands the helper a separate
    // work path. The count query is what the helper gets to tell the before state from the after
    // state.
    const auto original = dir / "original.mdb";
    MakeItems(original, 300);
    dbtest::ExpectCutShortLeavesBeforeOrAfter(original, dir / "work.mdb", change, count);
}

// A run of INSERTs with long values that splits pages of both indexes.
TEST(MdbInsert, ARunCutShortLeavesTheFileBeforeOrAfter) {
    TTempDir dir;
    std::vector<std::string> run;
    // 31 shares no factor with 400, so each code 'more 0'..'more 399' appears once and ixCode
    // never refuses a row. Every third row has 5000 characters of Notes.
    for (int i = 0; i < 400; ++i)
        run.push_back("INSERT INTO Items (Code, Notes) VALUES ('more " +
                      std::to_string(i * 31 % 400) + "', '" +
                      std::string(i % 3 == 0 ? 5000 : 30, 'm') + "')");
    ExpectCutShortBeforeOrAfter(dir, run, "SELECT Count(*) FROM Items");
}

// An UPDATE of many rows that changes long values and the keys of both indexes.
TEST(MdbUpdate, AStatementCutShortLeavesTheFileBeforeOrAfter) {
    TTempDir dir;
    // Even Ids are 150 of the 300 rows. The change moves their keys in pk and ixCode and rewrites
    // their long values.
    ExpectCutShortBeforeOrAfter(dir,
                                {"UPDATE Items SET Id = Id + 5000, Code = 'new ' & Code, "
                                 "Notes = String(4500, 'v') WHERE Id Mod 2 = 0"},
                                "SELECT Count(*) FROM Items WHERE Id > 5000");
}

// Holds fewer changed pages in memory than a change needs, for the length of a test.
class TSmallSpillBound {
public:
    // SpillPages is static. The constructor saves it and sets 8, and the destructor restores it
    // even when the test ends early. Copying is deleted so the saved value is restored once.
    TSmallSpillBound() : FBound(TMdbPageWriter::SpillPages) { TMdbPageWriter::SpillPages = 8; }
    ~TSmallSpillBound() { TMdbPageWriter::SpillPages = FBound; }
    TSmallSpillBound(const TSmallSpillBound&) = delete;
    TSmallSpillBound& operator=(const TSmallSpillBound&) = delete;

private:
    std::size_t FBound;
};

// Pages written into the file before the commit (a spill) still go back when the change is
// cut short after them.
TEST(MdbUpdate, AChangeCutShortAfterASpillLeavesTheFileBeforeOrAfter) {
    // The bound lasts until the end of the test, covering the whole cut-short run.
    const TSmallSpillBound bound;
    TTempDir dir;
    ExpectCutShortBeforeOrAfter(
        dir, {"UPDATE Items SET Code = 'spilled ' & Code, Notes = String(4500, 's')"},
        "SELECT Count(*) FROM Items WHERE Code LIKE 'spilled *'");
}

// A statement that fails after its pages were spilled is undone alone: the file is as after
// the statement before it.
TEST(MdbUpdate, AStatementFailingAfterASpillKeepsTheOnesBefore) {
    const TSmallSpillBound bound;
    TTempDir dir;
    const auto path = dir / "spill.accdb";
    MakeItems(path, 300);
    try {
        // The UPDATE gives Ids 1 and 251 the same Code 'k1'. It fails on ixCode after pages have
        // spilled, while the INSERT before it stays.
        ChangeAll(path, {"INSERT INTO Items (Code) VALUES ('first')",
                         "UPDATE Items SET Notes = String(3000, 'z'), Code = 'k' & (Id Mod 250)"});
        ADD_FAILURE() << "the statements ran";
    } catch (const EDbSqlError& error) {
        EXPECT_NE(std::string(error.what()).find("ixCode"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
    // 60 original rows still have 3000-character Notes, since the UPDATE's 'z' values are undone,
    // plus the 'first' row: 61 in all. The table holds 300 + 1 = 301 rows.
    EXPECT_EQ(Rows(path, "SELECT Count(*) FROM Items WHERE Len(Notes) = 3000 OR Code = 'first'"),
              std::vector<std::string>{"61"});
    ExpectIndexesInOrder(path, "Items");
    ExpectIndependentReadersAgree(path, "Items", 301);
    // Alone in its change, it is undone from the journal.
    const std::string before = ReadBytes(path);
    // The same failing UPDATE, now the only statement of its change, must leave every byte and no
    // journal.
    EXPECT_THROW(ChangeAll(path, {"UPDATE Items SET Notes = String(3000, 'y'), Code = 'k' & (Id "
                                  "Mod 250)"}),
                 EDbSqlError);
    EXPECT_TRUE(ReadBytes(path) == before);
    EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
}

} // namespace
} // namespace tabulex
