/*
 * Tests structural SQL changes (CREATE and DROP TABLE, CREATE and DROP INDEX, SELECT INTO) on
 * copies of fixture databases, and checks the results with the program's own reader and with
 * outside tools. Each test copies a fixture into a temporary folder with CopyOf and applies
 * statements with ChangeAll. It then compares rows, mdb-schema output, the checker's lines and raw
 * page bytes with the state before. CheckLines returns an empty set when the checker is absent, so
 * every comparison that needs it is skipped. The last test sets the static
 * TMdbPageWriter::StopAfterPageWrites to cut a change short, and it must set it back to 0 so that
 * later writes run to the end.
 */
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/mdb/MdbChangeSupport.h"
#include "db/mdb/MdbRowInserter.h"
#include "db/mdb/MdbUsageMap.h"
#include "db/mdb/MdbValue.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace tabulex {
namespace {

using dbtest::ChangeAll;
using dbtest::CopyOf;
using dbtest::OurRows;
using dbtest::RunCommand;
using dbtest::ShellQuote;
using test::ReadBytes;
using test::TTempDir;

// A counter primary key named pk, a required text column, a currency and a memo column; once kFill
// has run, the checker must report this table as "table\tNew Items\t3\tpk=ok".
const char* const kCreate = "CREATE TABLE [New Items] (Id COUNTER CONSTRAINT pk PRIMARY KEY, "
                            "Code TEXT(20) NOT NULL, Amount CURRENCY, Notes MEMO)";
// Three rows in one statement: the 'a' row leaves Notes NULL and the 'c' row gets a 5000-character
// memo, so in Id order Code, Amount and Len(Notes) read b|1.5|1, a|2|NULL, c|-3|5000.
const std::string kFill = "INSERT INTO [New Items] (Code, Amount, Notes) VALUES ('b', 1.5, 'x'), "
                          "('a', 2, NULL), ('c', -3, '" +
                          std::string(5000, 'n') + "')";

// What access-check reads (tables with their rows and indexes, saved queries), one line each.
std::set<std::string> CheckLines(const std::filesystem::path& path) {
    // A set drops order and duplicates, so comparisons do not depend on the order in which the
    // tool prints tables, and two identical lines count once.
    std::set<std::string> lines;
    // An empty tool path means the checker is not available; the empty set then makes callers skip
    // their comparisons.
    const auto tool = dbtest::AccessCheck();
    if (tool.empty())
        return lines;
    // Stderr is merged into the output so that a failing run shows its messages through the EXPECT
    // below.
    const auto check = RunCommand(tool + " " + ShellQuote(path.string()) + " 2>&1");
    EXPECT_EQ(check.Status, 0) << check.Output;
    std::istringstream in(check.Output);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// Reads the 32-bit value at byte 4 of the page, which the page check below takes as the page's
// owner (2 for the catalog, 0 for usage maps, kMdbLvalTag for long values); page must lie inside
// bytes.
std::uint32_t Owner(const std::string& bytes, std::size_t page) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + page * kMdbPageSize);
    return MdbU32(p + 4);
}

// Pages the change had no business with stay byte for byte: only the catalog's pages (its
// definition on page 2, data and index pages it owns), long values and the map of free pages
// (page 1) and the pages of usage maps (owner 0) may differ.
void ExpectOnlyCatalogPagesChanged(const std::string& before, const std::string& after) {
    // A change may add pages at the end but never shrink the file; pages past the old end are new
    // and are not compared.
    ASSERT_LE(before.size(), after.size());
    for (std::size_t page = 0; page < before.size() / kMdbPageSize; ++page) {
        if (before.compare(page * kMdbPageSize, kMdbPageSize, after, page * kMdbPageSize,
                           kMdbPageSize) == 0)
            continue;
        // The owner is read from the new bytes, so a page that the change gave to the catalog
        // counts as allowed.
        const std::uint32_t owner = Owner(after, page);
        EXPECT_TRUE(page == 1 || page == 2 || owner == 2 || owner == 0 || owner == kMdbLvalTag)
            << "page " << page << " of the owner " << owner << " changed";
    }
}

// A statement that must be refused, and a piece of text its error message must contain.
struct TRefusal {
    const char* Statement;
    const char* Says; //!< part of the message
};

// Each statement is refused naming itself and what is wrong, and the file keeps every byte.
template <std::size_t N>
void ExpectRefusedUnchanged(const std::filesystem::path& path, const TRefusal (&refusals)[N]) {
    // Read once: every refusal is compared with these same bytes, so a refusal that changed the
    // file also fails each check after it.
    const std::string original = ReadBytes(path);
    for (const TRefusal& r : refusals) {
        try {
            // Only an EDbSqlError counts as a refusal; any other exception leaves the loop and
            // fails the test.
            ChangeAll(path, {r.Statement});
            ADD_FAILURE() << "accepted: " << r.Statement;
        } catch (const EDbSqlError& error) {
            EXPECT_NE(std::string(error.what()).find(r.Says), std::string::npos) << error.what();
            // The error must carry exactly the statement it refused.
            EXPECT_EQ(error.Statement(), r.Statement);
        }
        EXPECT_TRUE(ReadBytes(path) == original) << r.Statement;
    }
}

// Parameterised by the fixture's path relative to the fixture folder.
class MdbCreateTableFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(MdbCreateTableFixture, CreatesAndDropsInPlaceKeepingEveryOtherObject) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    // Works on a copy; the untouched fixture is read again at the end as the reference for
    // mdb-schema.
    const auto path = CopyOf(dir, GetParam());
    const std::string original = ReadBytes(path);
    const std::set<std::string> before = CheckLines(path);
    // The table is created and filled in one ChangeAll call, so both statements count toward the
    // page check that follows.
    ChangeAll(path, {kCreate, kFill});
    const std::string created = ReadBytes(path);
    ExpectOnlyCatalogPagesChanged(original, created);
    EXPECT_EQ(
        OurRows(path.string(), "SELECT Code, Amount, Len(Notes) FROM [New Items] ORDER BY Id"),
        (std::vector<std::string>{"b|1.5|1", "a|2|NULL", "c|-3|5000"}));
    // mdb-schema must list the new table under its bracketed name.
    const auto schema = RunCommand("mdb-schema " + ShellQuote(path.string()) + " 2>&1");
    EXPECT_NE(schema.Output.find("CREATE TABLE [New Items]"), std::string::npos) << schema.Output;
    const auto exported =
        RunCommand("mdb-export " + ShellQuote(path.string()) + " 'New Items' | wc -l");
    // mdb-export prints a header line and one line per row; no value here holds a line break, so
    // three rows give 4.
    EXPECT_EQ(exported.Output, "4\n");
    std::set<std::string> after = CheckLines(path);
    if (!before.empty()) {
        // Erase returning 1 proves that the new table's line was there exactly once; without it
        // the checker must see exactly what it saw before.
        EXPECT_EQ(after.erase("table\tNew Items\t3\tpk=ok"), 1u);
        EXPECT_EQ(after, before);
        const auto lookup = dbtest::IndexLookup(path.string());
        EXPECT_EQ(lookup.Status, 0) << lookup.Output;
    }

    // The name is in lower case, so DROP TABLE must find the table regardless of case.
    ChangeAll(path, {"DROP TABLE [new items]"});
    // After the drop, the checker's lines and the schema must equal those of the untouched
    // fixture.
    EXPECT_EQ(CheckLines(path), before);
    EXPECT_EQ(RunCommand("mdb-schema " + ShellQuote(path.string()) + " 2>&1").Output,
              RunCommand("mdb-schema " + ShellQuote(test::Fixture(GetParam()).string()) + " 2>&1")
                  .Output);
    TDbConnection connection;
    connection.SetDatabase(path.string());
    connection.Open();
    // The program's own connection must no longer list the table either.
    EXPECT_FALSE(connection.HasTableOrView("New Items"));
}

// The same test runs over several formats, from .mdb to .accdb, including files that hold saved
// queries and an empty one.
INSTANTIATE_TEST_SUITE_P(Versions, MdbCreateTableFixture,
                         ::testing::Values("V2000/test.mdb", "V2003/test.mdb", "V2007/test.accdb",
                                           "queries/queryTestV2003.mdb", "queries/pivot.mdb",
                                           "V2010/test.accdb", "queries/parameters.accdb",
                                           "V2016/empty.accdb", "V2019/extdate.accdb"));

class MdbCreateIndexFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(MdbCreateIndexFixture, BuildsTheIndexFromTheRowsAndDropsIt) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const auto path = CopyOf(dir, GetParam());
    const std::string original = ReadBytes(path);
    const std::set<std::string> before = CheckLines(path);
    const std::string text = "CREATE INDEX ixText ON Table1 (B DESC, A)";
    // A unique two-column index with D descending and no nulls allowed, an index on text then a
    // column, and a row inserted after both exist, so both indexes must take in the new row.
    ChangeAll(path, {"CREATE UNIQUE INDEX ixNumbers ON Table1 (D DESC, E) WITH DISALLOW NULL", text,
                     "INSERT INTO Table1 (A, B, D, E, I) VALUES ('n', 'new', 5, 6, True)"});
    std::set<std::string> after = CheckLines(path);
    if (!before.empty()) {
        const auto line = std::find_if(after.begin(), after.end(), [](const std::string& l) {
            // rfind starting at position 0 tests for a prefix.
            return l.rfind("table\tTable1\t", 0) == 0;
        });
        ASSERT_NE(line, after.end());
        // Table1 must now hold 3 rows, and both new indexes must check as ok.
        EXPECT_NE(line->find("\t3\t"), std::string::npos) << *line;
        EXPECT_NE(line->find("ixNumbers=ok"), std::string::npos) << *line;
        EXPECT_NE(line->find("ixText=ok"), std::string::npos) << *line;
        const auto lookup = dbtest::IndexLookup(path.string());
        EXPECT_EQ(lookup.Status, 0) << lookup.Output;
    }
    // The unique index now refuses a repeated key.
    EXPECT_THROW(ChangeAll(path, {"INSERT INTO Table1 (D, E, I) VALUES (5, 6, False)"}),
                 EDbSqlError);
    // The second index is dropped by a bracketed lower-case name; dropping both indexes and
    // deleting the added row must bring the schema and the checker's lines back to the fixture's.
    ChangeAll(path, {"DROP INDEX ixNumbers ON Table1", "DROP INDEX [ixtext] ON Table1",
                     "DELETE FROM Table1 WHERE B = 'new'"});
    EXPECT_EQ(RunCommand("mdb-schema " + ShellQuote(path.string()) + " 2>&1").Output,
              RunCommand("mdb-schema " + ShellQuote(test::Fixture(GetParam()).string()) + " 2>&1")
                  .Output);
    EXPECT_EQ(CheckLines(path), before);
}

INSTANTIATE_TEST_SUITE_P(Versions, MdbCreateIndexFixture,
                         ::testing::Values("V2000/test.mdb", "V2003/test.mdb", "V2007/test.accdb",
                                           "V2010/test.accdb"));

TEST(MdbCreateIndex, RefusesWhatAccessRefusesAndChangesNothing) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const auto path = CopyOf(dir, "V2003/test.mdb");
    // The extra row gives B no value and D the value 0; the first two refusals below are judged
    // against the table's rows as they are after this insert.
    ChangeAll(path, {"INSERT INTO Table1 (A, D, I) VALUES ('x', 0, False)"});
    const TRefusal refusals[] = {
        {"CREATE UNIQUE INDEX ix ON Table1 (D)", "repeat a key"},
        {"CREATE INDEX ix ON Table1 (B) WITH DISALLOW NULL", "without a value"},
        {"CREATE INDEX PrimaryKey ON Table2 (id)", "already has the index"},
        {"CREATE INDEX ix ON Table1 (Nope)", "does not have"},
        {"CREATE INDEX ix ON Nowhere (A)", "does not exist"},
        {"DROP INDEX Nope ON Table1", "has no index \"Nope\""},
    };
    // Each refusal must leave the file exactly as it was after the insert above.
    ExpectRefusedUnchanged(path, refusals);
}

class MdbSelectIntoFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(MdbSelectIntoFixture, MakesATableOfTheResultTypedAsItsColumns) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const auto path = CopyOf(dir, GetParam());
    const std::set<std::string> before = CheckLines(path);
    // Renamed columns, an arithmetic result and a text concatenation; the WHERE clause keeps a
    // single row.
    ChangeAll(path,
              {"SELECT A AS Name, D, E * 2 AS Twice, G, H, I, B & '!' AS Shout INTO [Copy Of 1] "
               "FROM Table1 WHERE E > 0"});
    EXPECT_EQ(
        OurRows(path.string(), "SELECT Name, D, Twice, G, H, I, Shout FROM [Copy Of 1]"),
        std::vector<std::string>{"abcdefg|222|666666666|1974-09-21 00:00:00|3.5|True|hijklmnop!"});
    const auto schema = RunCommand("mdb-schema " + ShellQuote(path.string()) + " 2>&1");
    // mdb-schema separates the name from the type with three tabs; copied columns keep their
    // source types, and E * 2 must come out as Long Integer.
    for (const char* column :
         {"[Name]\t\t\tText (50)", "[D]\t\t\tInteger", "[G]\t\t\tDateTime", "[H]\t\t\tCurrency",
          "[I]\t\t\tBoolean", "[Twice]\t\t\tLong Integer"})
        EXPECT_NE(schema.Output.find(column), std::string::npos) << column << "\n" << schema.Output;
    const auto exported =
        RunCommand("mdb-export " + ShellQuote(path.string()) + " 'Copy Of 1' | wc -l");
    // The header line plus the one selected row.
    EXPECT_EQ(exported.Output, "2\n");
    std::set<std::string> after = CheckLines(path);
    if (!before.empty()) {
        // The new table has one row and no index, so nothing follows the last tab.
        EXPECT_EQ(after.erase("table\tCopy Of 1\t1\t"), 1u);
        EXPECT_EQ(after, before);
    }
    // A second time the name is taken.
    EXPECT_THROW(ChangeAll(path, {"SELECT * INTO [Copy Of 1] FROM Table1"}), EDbSqlError);
}

INSTANTIATE_TEST_SUITE_P(Versions, MdbSelectIntoFixture,
                         ::testing::Values("V2000/test.mdb", "V2007/test.accdb"));

class MdbDropTableFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(MdbDropTableFixture, DropsATableAccessMadeAndFreesItsPages) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const auto path = CopyOf(dir, GetParam());
    const std::set<std::string> before = CheckLines(path);
    std::uint32_t tdef = 0;
    {
        // The file is opened in its own scope, so it is closed before ChangeAll writes; only the
        // number of the definition page is kept.
        const auto file = TMdbFile::Open(path.string(), {});
        tdef = file->Table("Table2")->DefPage();
    }
    ChangeAll(path, {"DROP TABLE Table2"});
    // The expected lines are the earlier ones without any line for Table2.
    std::set<std::string> expected;
    for (const auto& line : before)
        if (line.rfind("table\tTable2\t", 0) != 0)
            expected.insert(line);
    EXPECT_EQ(CheckLines(path), expected);
    const auto schema = RunCommand("mdb-schema " + ShellQuote(path.string()) + " 2>&1");
    EXPECT_EQ(schema.Output.find("[Table2]"), std::string::npos);
    EXPECT_NE(schema.Output.find("[Table1]"), std::string::npos);
    // The definition page is free again in the file's map.
    TMdbPageWriter pages(path);
    // The pages listed in the file's global usage map (kMdbGlobalMap) must include the dropped
    // table's definition page.
    const auto freePages = TMdbUsageMap(pages, kMdbGlobalMap).Pages();
    EXPECT_NE(std::find(freePages.begin(), freePages.end(), tdef), freePages.end());
}

INSTANTIATE_TEST_SUITE_P(Versions, MdbDropTableFixture,
                         ::testing::Values("V2003/test.mdb", "V2007/test.accdb", "V2010/test.accdb",
                                           "queries/queryTestV2010.accdb"));

TEST(MdbDropTable, RefusesClearlyAndChangesNothing) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const auto path = CopyOf(dir, "V2003/test.mdb");
    // A relationship between Table1 and Table3, as Access records it.
    {
        // Writes a row straight into MSysRelationships with the low-level inserter rather than
        // SQL, making Table3's id refer to Table1's A, so that dropping Table1 must be refused.
        const auto file = TMdbFile::Open(path.string(), {});
        TMdbPageWriter pages(path);
        TMdbRowInserter inserter(pages, *file, file->Table("MSysRelationships"));
        const auto& table = *file->Table("MSysRelationships");
        // Columns that set does not name keep a default-constructed TMdbInput.
        std::vector<TMdbInput> row(table.Columns().size());
        auto set = [&](const char* column, const char* value) {
            row[static_cast<std::size_t>(table.ColumnIndex(column))] = std::string(value);
        };
        set("szRelationship", "Table1Table3");
        set("szObject", "Table3");
        set("szColumn", "id");
        set("szReferencedObject", "Table1");
        set("szReferencedColumn", "A");
        set("ccolumn", "1");
        set("grbit", "0");
        set("icolumn", "0");
        inserter.Insert(row);
        // The pages are committed before the refusals below read the file.
        pages.Commit();
    }
    // The cases are: a table another table refers to, a missing table, a system table, a name
    // already taken, an MSys prefix, and two column names that differ only in case.
    const TRefusal refusals[] = {
        {"DROP TABLE Table1", "relationship \"Table1Table3\""},
        {"DROP TABLE [No Such Table]", "does not exist"},
        {"DROP TABLE MSysObjects", "belongs to Access itself"},
        {"CREATE TABLE Table2 (a LONG)", "already has a table named \"Table2\""},
        {"CREATE TABLE [MSysFoo] (a LONG)", "MSys"},
        {"CREATE TABLE t (a LONG, A TEXT(5))", "two columns"},
    };
    ExpectRefusedUnchanged(path, refusals);
}

TEST(MdbCreateTable, CountsNamesInCharacters) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const auto path = CopyOf(dir, "V2000/empty.mdb");
    std::string column;
    // 64 copies of a character that takes two bytes in UTF-8: 128 bytes but 64 characters, and
    // this name is accepted.
    for (int i = 0; i < 64; ++i)
        column += "é";
    ChangeAll(path, {"CREATE TABLE t ([" + column + "] LONG)", "INSERT INTO t VALUES (7)"});
    EXPECT_EQ(OurRows(path.string(), "SELECT [" + column + "] FROM t"),
              std::vector<std::string>{"7"});
    // 65 characters are refused for a column name here and for a table name below, so the limit of
    // 64 counts characters, not bytes.
    EXPECT_THROW(ChangeAll(path, {"CREATE TABLE u ([" + column + "e] LONG)"}), EDbSqlError);
    EXPECT_THROW(ChangeAll(path, {"CREATE TABLE [" + std::string(65, 'n') + "] (a LONG)"}),
                 EDbSqlError);
}

// The catalog row carries the time of creation, so a finished creation is told by its
// table, not by its bytes.
TEST(MdbCreateTable, ACreationCutShortLeavesTheFileAsBefore) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const auto path = CopyOf(dir, "V2003/test.mdb");
    const std::string before = ReadBytes(path);
    bool finished = false;
    // Tries stopping after 1, 4, 7 and so on up to 199 page writes, at most 67 tries, until one
    // run gets through without the simulated crash.
    for (int stop = 1; stop < 200 && !finished; stop += 3) {
        SCOPED_TRACE("stopped after page write " + std::to_string(stop));
        // Each try starts again from the original bytes.
        test::WriteBytes(path, before);
        // A static setting shared by every writer; it is set back to 0 right after the try.
        TMdbPageWriter::StopAfterPageWrites = stop;
        try {
            ChangeAll(path, {kCreate, "DROP TABLE Table2"});
            finished = true;
        } catch (const EMdbSimulatedCrash&) {
        }
        TMdbPageWriter::StopAfterPageWrites = 0;
        if (!finished) {
            // Table1 must still read its 2 rows wherever the write was cut.
            EXPECT_EQ(OurRows(path.string(), "SELECT Count(*) FROM Table1"),
                      std::vector<std::string>{"2"});
            const std::string now = ReadBytes(path);
            // The creation is whole or absent; the drop after it too.
            TDbConnection connection;
            connection.SetDatabase(path.string());
            connection.Open();
            // Without the new table every byte must equal the original; with it the creation is
            // complete, and Table2 is expected to remain, the drop not having taken effect.
            if (!connection.HasTableOrView("New Items"))
                EXPECT_TRUE(now == before);
            else
                EXPECT_TRUE(connection.HasTableOrView("Table2"));
        }
    }
    // Some stop value below 200 must have let both statements run to the end.
    EXPECT_TRUE(finished);
    const std::set<std::string> lines = CheckLines(path);
    if (!lines.empty()) {
        // kCreate alone adds no rows, so the finished table holds 0 rows and a pk index that
        // checks as ok.
        EXPECT_EQ(lines.count("table\tNew Items\t0\tpk=ok"), 1u);
    }
}

} // namespace
} // namespace tabulex
