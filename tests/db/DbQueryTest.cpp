/*
 * Tests how a query over an Access database file is opened, typed and read. A plain single-table
 * read goes straight to the table, and any other statement runs through SQLite over virtual
 * tables. Each test opens a connection on a fixture file, sets SQL on a TDbQuery, opens it and
 * walks the rows with Eof and Next; the Rows helper flattens a result into strings for compact
 * comparison. Parameters, interruption, read-only refusal, error reporting and hash-index joins
 * are all checked through the same connection.
 */
#include "db/DbQuery.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbTestUtil.h"
#include "db/MdbVirtualTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tabulex {
namespace {

using test::Fixture;

// Opens a connection on the named fixture and hands it back through a unique_ptr, so its address
// stays fixed while queries built on it hold a reference.
std::unique_ptr<TDbConnection> Connect(const std::string& fixture) {
    auto connection = std::make_unique<TDbConnection>();
    connection->SetDatabase(Fixture(fixture).string());
    connection->Open();
    return connection;
}

// All rows of a query as text, NULL shown as <NULL>, fields joined with "|".
std::vector<std::string> Rows(TDbConnection& connection, const std::string& sql,
                              bool direct = true) {
    TDbQuery query(connection);
    // With direct false, a plain table read is forced through SQLite. Each field is checked with
    // IsNull before it is read as text, so an empty string shows as nothing between separators and
    // stays distinct from <NULL>.
    query.SetDirectReads(direct);
    query.SetSql(sql);
    query.Open();
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) {
        std::string row;
        for (int i = 0; i < query.FieldCount(); ++i) {
            if (i)
                row += "|";
            row += query.IsNull(i) ? "<NULL>" : std::string(query.AsText(i));
        }
        rows.push_back(row);
    }
    return rows;
}

// A stop that arrives after the work began but before its first read still stops that read,
// however it reads; the connection's next unit of work runs normally.
TEST(DbQuery, AStopBeforeTheFirstReadStopsTheWorkAndTheNextWorkRuns) {
    TDbConnection connection;
    connection.SetDatabase(test::TestTables().string());
    connection.Open();
    // Both read paths are tried. The six-way self cross join keeps the statement inside SQLite
    // long enough for the stop to be noticed.
    for (bool direct : {true, false}) {
        // Through SQLite, long enough to reach its progress check.
        const std::string sql =
            direct ? "SELECT * FROM Table1"
                   : "SELECT * FROM Table1 a, Table1 b, Table1 c, Table1 d, Table1 e, Table1 f";
        // The unit of work is marked stopped before any query is opened, yet the stop must still
        // reach the first read of the query opened afterwards.
        connection.BeginWork();
        connection.Interrupt();
        EXPECT_THROW(Rows(connection, sql, direct), EDbInterrupted) << sql;
        // Starting a new unit of work clears the earlier stop, so the same statement now yields
        // rows.
        connection.BeginWork();
        EXPECT_FALSE(Rows(connection, sql, direct).empty()) << sql;
    }
}

// Parameterised by fixture path, so each readable fixture becomes one instance of the test.
class DbQueryFixtureTest : public testing::TestWithParam<std::string> {};

// A plain table read bypasses SQLite; through SQLite every value must come out the same.
TEST_P(DbQueryFixtureTest, DirectReadsAndSqlGiveTheSameValuesAndTypes) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect(GetParam());
    for (const std::string& table : connection->Tables()) {
        SCOPED_TRACE(GetParam() + " " + table);
        TDbQuery direct(*connection);
        // A bare SELECT * qualifies for the direct path, while adding WHERE 1=1 is enough to fail
        // the simple-select check. The same rows then come through SQLite and can be compared
        // field by field.
        direct.SetSql("SELECT * FROM [" + table + "]");
        direct.Open();
        EXPECT_TRUE(direct.ReadsDirectly());
        TDbQuery sql(*connection);
        sql.SetSql("SELECT * FROM [" + table + "] WHERE 1=1");
        sql.Open();
        EXPECT_FALSE(sql.ReadsDirectly());
        ASSERT_EQ(direct.FieldCount(), sql.FieldCount());
        for (int i = 0; i < direct.FieldCount(); ++i) {
            EXPECT_EQ(direct.FieldName(i), sql.FieldName(i));
            EXPECT_EQ(FieldTypeName(direct.FieldType(i)), FieldTypeName(sql.FieldType(i)))
                << direct.FieldName(i);
        }
        EXPECT_EQ(direct.RecordCount(), sql.RecordCount());
        std::int64_t rows = 0;
        // Both cursors advance together and the SQLite side must never run out first. RecNo is
        // 1-based, so after n steps it equals n + 1.
        for (; !direct.Eof(); direct.Next(), sql.Next(), ++rows) {
            ASSERT_FALSE(sql.Eof());
            EXPECT_EQ(direct.RecNo(), rows + 1);
            for (int i = 0; i < direct.FieldCount(); ++i) {
                EXPECT_EQ(direct.IsNull(i), sql.IsNull(i)) << direct.FieldName(i);
                EXPECT_EQ(direct.AsText(i), sql.AsText(i)) << direct.FieldName(i);
                EXPECT_EQ(direct.AsBytes(i), sql.AsBytes(i)) << direct.FieldName(i);
                EXPECT_EQ(direct.AsDateTime(i), sql.AsDateTime(i)) << direct.FieldName(i);
            }
        }
        // Ending both at once proves neither side has extra rows, and the direct count must match
        // the rows actually walked.
        EXPECT_TRUE(sql.Eof());
        EXPECT_EQ(direct.RecordCount(), rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DbQueryFixtureTest,
                         testing::ValuesIn(dbtest::ReadableFixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_': V2019/extdate.accdb names its instance
                             // V2019_extdate_accdb. The cast keeps isalnum defined for bytes above
                             // 127.
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Column types follow the Access storage type: an autonumber is ftAutoInc, an extended date
// ftTimeStamp, and a plain date ftDateTime even when calculated. Money maps to ftBCD and large
// numbers to ftLargeint, so a value such as 42 comes back exactly.
TEST(DbQuery, MapsAccessTypesToFieldTypesThatKeepNumbersExact) {
    TABULEX_NEEDS_FIXTURES();
    auto extdate = Connect("V2019/extdate.accdb");
    TDbQuery query(*extdate);
    query.SetSql("SELECT ID, DateExt, DateNormal, Field1, DateNormalCalc FROM Table1");
    query.Open();
    EXPECT_TRUE(query.ReadsDirectly());
    EXPECT_EQ(query.FieldType(0), ftAutoInc);
    EXPECT_EQ(query.FieldType(1), ftTimeStamp);
    EXPECT_EQ(query.FieldType(2), ftDateTime);
    EXPECT_EQ(query.FieldType(3), ftWideString);
    EXPECT_EQ(query.FieldType(4), ftDateTime);
    auto currency = Connect("V2016/currency.accdb");
    EXPECT_EQ(Rows(*currency, "SELECT Money FROM [Table]"), std::vector<std::string>{"42"});
    // In SELECT * the Money column sits at position 1.
    TDbQuery money(*currency);
    money.SetSql("SELECT * FROM [Table]");
    money.Open();
    EXPECT_EQ(money.FieldType(1), ftBCD);
    EXPECT_DOUBLE_EQ(money.AsDouble(1), 42);
    auto bigint = Connect("V2016/bigint.accdb");
    TDbQuery large(*bigint);
    large.SetSql("SELECT Numeric FROM [Table] WHERE Numeric = 42");
    large.Open();
    EXPECT_EQ(large.FieldType(0), ftLargeint);
    EXPECT_EQ(large.AsInt64(0), 42);
    auto numeric = Connect("V2010/numeric.accdb");
    TDbQuery decimal(*numeric);
    decimal.SetSql("SELECT col2 FROM test");
    decimal.Open();
    EXPECT_EQ(decimal.FieldType(0), ftFMTBcd); // precision 18 does not fit the currency form
}

// Row 6 carries a seven-digit fraction that must survive in full, both in the text and in
// Fraction; row 8 lies in year 100.
TEST(DbQuery, ReadsExtendedDatesAndDatesBefore1900WithTheirFraction) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    TDbQuery query(*connection);
    query.SetSql("SELECT DateExt FROM Table1 WHERE ID IN (6, 8) ORDER BY ID");
    query.Open();
    EXPECT_EQ(query.AsText(0), "2021-06-14 22:45:12.3456789");
    TDbDateTime value = query.AsDateTime(0);
    EXPECT_EQ(value.Hour, 22);
    EXPECT_EQ(value.Fraction, 3456789);
    query.Next();
    EXPECT_EQ(query.AsText(0), "0100-06-14 12:45:00.1234567");
    value = query.AsDateTime(0);
    EXPECT_EQ(value.Year, 100);
    // For year 100 Serial lies far below zero, so dates this early are counted backwards rather
    // than cut off at the serial's base.
    EXPECT_LT(value.Serial, -657000);
}

TEST(DbQuery, RunsJoinsGroupingOrderingAndDateComparisons) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    // A join of the table with itself: each row with the one before it.
    EXPECT_EQ(Rows(*connection,
                   "SELECT a.ID, b.Field1 FROM Table1 a INNER JOIN Table1 b ON b.ID = a.ID - 1 "
                   "WHERE a.ID <= 3 ORDER BY a.ID"),
              (std::vector<std::string>{"2|row1", "3|row2"}));
    // Grouping by Year() over rows with a date: 2021 holds four rows, whose lowest ID is 2 and
    // greatest Field1 is row6. Descending order puts year 100 last, so years compare as numbers,
    // not as text.
    EXPECT_EQ(Rows(*connection, "SELECT Year(DateNormal) AS y, count(*) AS n, min(ID) AS lo, "
                                "max(Field1) AS hi FROM Table1 WHERE DateNormal IS NOT NULL "
                                "GROUP BY Year(DateNormal) ORDER BY Year(DateNormal) DESC"),
              (std::vector<std::string>{"2021|4|2|row6", "2020|1|1|row1", "1765|1|7|row7",
                                        "1265|1|9|row9", "100|1|8|row8"}));
    // Text literals compare against a date column as dates: only IDs 6 and 3 fall in the range,
    // newest first.
    EXPECT_EQ(Rows(*connection, "SELECT ID FROM Table1 WHERE DateNormal >= '2021-06-14 12:00:00' "
                                "AND DateNormal < '2022-01-01' ORDER BY DateNormal DESC"),
              (std::vector<std::string>{"6", "3"}));
    // DateExt is compared the same way, and IDs 7, 8 and 9 hold its only values before 1800.
    EXPECT_EQ(Rows(*connection, "SELECT ID FROM Table1 WHERE DateExt < '1800-01-01' ORDER BY 1"),
              (std::vector<std::string>{"7", "8", "9"}));
    auto complex = Connect("V2010/complex.accdb");
    // LIKE takes * as its wildcard in the Access manner. The attachment column reads as its file
    // names joined by ';', so row2, which holds two files, still matches.
    EXPECT_EQ(
        Rows(*complex, "SELECT id, [attach-data] FROM Table1 WHERE [attach-data] LIKE "
                       "'*test_data2.txt*' ORDER BY id"),
        (std::vector<std::string>{"row2|test_data.txt;test_data2.txt", "row4|test_data2.txt"}));
}

TEST(DbQuery, RunsAccessSyntax) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    // Access forms run as written: TOP, a #month/day/year# date literal, and & joining text to a
    // number, which turns ID 1 into row1-1.
    EXPECT_EQ(Rows(*connection, "SELECT TOP 2 ID FROM Table1 WHERE DateNormal > #6/1/2021# "
                                "ORDER BY ID"),
              (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(Rows(*connection, "SELECT [Field1] & '-' & ID FROM Table1 WHERE ID = 1"),
              std::vector<std::string>{"row1-1"});
}

TEST(DbQuery, ComparesTextsWithoutRegardToCaseAsAccessDoes) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2003/test.mdb");
    for (const char* sql :
         {"SELECT A FROM Table1 WHERE A = 'ABCDEFG'", "SELECT A FROM Table1 WHERE 'ABCDEFG' = A",
          "SELECT A FROM Table1 WHERE A IN ('X', 'AbcDefg')",
          "SELECT DISTINCT a.A FROM Table1 a INNER JOIN Table1 b "
          "ON a.A = UCase(b.A) WHERE a.B = 'HIJKLMNOP'"})
        EXPECT_EQ(Rows(*connection, sql), std::vector<std::string>{"abcdefg"}) << sql;
    // Ordering is case-blind as well: abcdefg is neither above 'B' nor below 'AB', while a sorts
    // before 'AB'.
    EXPECT_EQ(Rows(*connection, "SELECT A FROM Table1 WHERE A > 'B' OR A < 'AB' ORDER BY A"),
              (std::vector<std::string>{"a"}));
}

// With no table column behind them, types come from the values. count gives ftLargeint, 1.5 gives
// ftFloat, a date maximum gives ftDateTime and a bare NULL falls back to ftWideString; count(*)
// reads 9 for the table's nine rows.
TEST(DbQuery, TypesExpressionColumnsFromTheirValues) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    TDbQuery query(*connection);
    query.SetSql("SELECT count(*) AS n, 1.5 AS r, 'x' AS t, max(DateNormal) AS d, NULL AS z "
                 "FROM Table1");
    query.Open();
    EXPECT_EQ(query.FieldType(0), ftLargeint);
    EXPECT_EQ(query.FieldType(1), ftFloat);
    EXPECT_EQ(query.FieldType(2), ftWideString);
    EXPECT_EQ(query.FieldType(3), ftDateTime);
    EXPECT_EQ(query.FieldType(4), ftWideString);
    EXPECT_EQ(query.AsText(0), "9");
    EXPECT_EQ(query.AsText(1), "1.5");
    EXPECT_TRUE(query.IsNull(4));
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST(DbQuery, TypesQueryColumnsFromTheirSqlNeverFromTheLookOfTheirValues) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    struct TCase {
        std::string Expression;
        TFieldType Type;
    };
    const TCase cases[] = {
        // Texts that read as dates stay texts: the rows after them may hold any text.
        {"IIf(ID = 1, '2021-06-14 22:45:12', Field1)", ftWideString},
        {"IIf(ID = 1, '2021-06-14 22:45:12.3456789', Field1)", ftWideString},
        {"Field1 & ''", ftWideString},
        {"Format(DateNormal, 'yyyy-mm-dd hh:nn:ss')", ftWideString},
        // Min, Max, First and Last give one of their column's values: of its type.
        {"Max(DateNormal)", ftDateTime},
        {"Min(DateExt)", ftTimeStamp},
        {"First(Field1)", ftWideString},
        {"Last(ID)", ftInteger},
        {"(DateNormal)", ftDateTime},
        // Functions and literals of a date type.
        {"DateAdd('d', 1, DateNormal)", ftDateTime},
        {"DateSerial(2020, 1, 2)", ftDateTime},
        {"#2020-01-31 10:00:00#", ftDateTime},
        // Numbers take their type from their values' class.
        {"Sum(ID)", ftLargeint},
        {"ID / 2", ftFloat},
    };
    // Only the type fixed at Open is checked; no rows are read.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expression);
        TDbQuery query(*connection);
        query.SetSql("SELECT " + c.Expression + " AS x FROM Table1");
        query.Open();
        EXPECT_EQ(query.FieldType(0), c.Type);
    }
}

// Nz with no default turns Null into empty text, so row 5 shows nothing after the separator
// instead of <NULL>. Row 1 reads 1.5, filtering down to ID 5 alone gives the same empty text, and
// the column stays ftWideString.
TEST(DbQuery, NzWithoutADefaultGivesTextInEveryRowWhateverTheOtherRows) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    const std::string nz = "SELECT ID, Nz(IIf(ID = 5, Null, ID * 1.5)) AS z FROM Table1";
    const auto all = Rows(*connection, nz + " ORDER BY ID", false);
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[0], "1|1.5");
    EXPECT_EQ(all[4], "5|");
    EXPECT_EQ(Rows(*connection, nz + " WHERE ID = 5", false), std::vector<std::string>{"5|"});
    TDbQuery query(*connection);
    query.SetSql(nz);
    query.Open();
    EXPECT_EQ(query.FieldType(1), ftWideString);
}

TEST(DbQuery, ASavedQueryKeepsTheTypesItsSqlGivesItsColumns) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("queries/parameters.accdb");
    // An undeclared parameter is text in Access, whatever its value looks like.
    connection->ParameterValues().Session.Set("a", "2021-06-14 22:45:12.3456789");
    connection->ParameterValues().Session.Set("b", "x");
    connection->ParameterValues().Session.Set("x x:e\"\" 'così'", "1");
    TDbQuery query(*connection);
    query.SetSql("SELECT * FROM Z");
    query.Open();
    ASSERT_EQ(query.FieldName(1), "cicci ccc");
    EXPECT_EQ(query.FieldType(1), ftWideString);
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.AsText(1), "2021-06-14 22:45:12.3456789");
    // A declared date parameter and a column read through the saved query are dates.
    connection->ParameterValues().Session.Set("prmTimeValue", "12:00:01");
    query.SetSql("SELECT * FROM SelectTimeValueUsingParameter");
    query.Open();
    EXPECT_EQ(query.FieldType(1), ftDateTime);
    // Calling SetSql on a query that was already opened replaces its statement. The PARAMETERS
    // clause declares d a DateTime, so [d] becomes a date column, and its value only has to be set
    // before Open.
    query.SetSql("PARAMETERS d DateTime; SELECT [d] AS x, Max(TimeValue) AS y FROM TimeValues");
    connection->ParameterValues().Session.Set("d", "2020-01-31");
    query.Open();
    EXPECT_EQ(query.FieldType(0), ftDateTime);
    EXPECT_EQ(query.FieldType(1), ftDateTime);
}

TEST(DbQuery, KeepsEmptyTextApartFromNull) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2010/complex.accdb");
    // The literal '' stays empty text, while NULL and a memo holding no value both read as <NULL>.
    EXPECT_EQ(Rows(*connection, "SELECT '' AS e, NULL AS n, [memo-data] FROM Table1 WHERE id = "
                                "'row1'"),
              std::vector<std::string>{"|<NULL>|<NULL>"});
}

TEST(DbQuery, ServesTopAndEmptyResultsFromTheTable) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    TDbQuery query(*connection);
    // WHERE 1=0 stays on the direct path: all six columns are still listed, Eof holds at once,
    // RecNo is 0 and the count is 0.
    query.SetSql("select * from [Table1] where 1=0");
    query.Open();
    EXPECT_TRUE(query.ReadsDirectly());
    EXPECT_EQ(query.FieldCount(), 6);
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecNo(), 0);
    EXPECT_EQ(query.RecordCount(), 0);
    // TOP 2 is served directly as well and caps RecordCount at 2.
    query.SetSql("select top 2 ID, [Table1].[Field1] from [Table1];");
    query.Open();
    EXPECT_TRUE(query.ReadsDirectly());
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(Rows(*connection, "select top 2 ID, [Table1].[Field1] from [Table1];"),
              (std::vector<std::string>{"1|row1", "2|row2"}));
    // A real filter leaves the direct path, yet an empty result still reports 0.
    query.SetSql("SELECT * FROM Table1 WHERE ID > 100");
    query.Open();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecordCount(), 0);
    auto empty = Connect("V2003/test.mdb");
    query.Close();
    TDbQuery table2(*empty);
    table2.SetSql("SELECT * FROM Table2");
    // An empty table still lists all 89 of its columns.
    table2.Open();
    EXPECT_TRUE(table2.Eof());
    EXPECT_EQ(table2.FieldCount(), 89);
}

TEST(DbQuery, RefusesStatementsThatWouldChangeTheDatabase) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2003/test.mdb");
    // Writing statements are refused before they run, with EDbReadOnly and a message mentioning
    // read-only. This holds even when the statement hides behind a comment and parentheses.
    for (const char* sql :
         {"INSERT INTO Table1 (A) VALUES ('x')", "update Table1 set A = 'y'", "DELETE FROM Table1",
          "CREATE TABLE t (a INTEGER)", "DROP TABLE Table1", "ALTER TABLE Table1 ADD COLUMN z TEXT",
          "SELECT * INTO Copy FROM Table1", "  -- comment\n (INSERT INTO Table1 VALUES (1))"}) {
        TDbQuery query(*connection);
        query.SetSql(sql);
        try {
            query.Open();
            ADD_FAILURE() << sql;
        } catch (const EDbReadOnly& error) {
            EXPECT_NE(std::string(error.what()).find("read-only"), std::string::npos);
        }
    }
    // These statements must fail too, though any EDbError is accepted; the final check shows
    // ATTACH left no file behind.
    for (const char* sql : {"CREATE TEMP TABLE t AS SELECT 1", "PRAGMA writable_schema = 1",
                            "ATTACH DATABASE '/tmp/other.db' AS other",
                            "WITH x AS (SELECT 1) INSERT INTO Table1 (A) SELECT * FROM x"}) {
        TDbQuery query(*connection);
        query.SetSql(sql);
        EXPECT_THROW(query.Open(), EDbError) << sql;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/other.db"));
}

TEST(DbQuery, ReportsSqlErrorsWithTheStatement) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2003/test.mdb");
    TDbQuery query(*connection);
    query.SetSql("SELECT * FROM NoSuchTable");
    // The error carries SQLite's message with the statement in what(), and Statement() gives the
    // statement alone; a failed Open leaves the query inactive.
    try {
        query.Open();
        FAIL();
    } catch (const EDbSqlError& error) {
        EXPECT_NE(std::string(error.what()).find("no such table"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("SELECT * FROM NoSuchTable"), std::string::npos);
        EXPECT_EQ(error.Statement(), "SELECT * FROM NoSuchTable");
    }
    EXPECT_FALSE(query.Active());
    query.SetSql("SELECT Nothing FROM Table1");
    EXPECT_THROW(query.Open(), EDbSqlError); // unknown column: SQLite reports it
}

TEST(DbQuery, ClosingTheConnectionClosesItsQueries) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2003/test.mdb");
    TDbQuery query(*connection);
    query.SetSql("SELECT A FROM Table1 WHERE 1=1");
    query.Open();
    // Closing the connection deactivates its open queries, and a later Open throws instead of
    // reopening.
    connection->Close();
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(connection->Connected());
    EXPECT_THROW(query.Open(), EDbError);
}

TEST(DbQuery, ServesEqualityJoinsFromAHashIndex) {
    TABULEX_NEEDS_FIXTURES();
    auto connection = Connect("V2019/extdate.accdb");
    sqlite3_stmt* plan = nullptr;
    // Column 3 of an EXPLAIN QUERY PLAN row holds the detail text, and the join must name index 2
    // there.
    ASSERT_EQ(sqlite3_prepare_v2(connection->Sqlite(),
                                 "EXPLAIN QUERY PLAN SELECT * FROM Table1 a JOIN Table1 b ON "
                                 "b.Field1 = a.Field1",
                                 -1, &plan, nullptr),
              SQLITE_OK);
    std::string details;
    while (sqlite3_step(plan) == SQLITE_ROW)
        details += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))) + "\n";
    sqlite3_finalize(plan);
    EXPECT_NE(details.find("INDEX 2:"), std::string::npos) << details; // Field1 is column 2
    // Running the join gives nine matches and leaves exactly one hash index built.
    EXPECT_EQ(Rows(*connection, "SELECT count(*) FROM Table1 a JOIN Table1 b ON b.Field1 = "
                                "a.Field1"),
              std::vector<std::string>{"9"});
    EXPECT_EQ(connection->VirtualTables().HashIndexCount(), 1u);
    // Looser matches are checked by SQLite: case and number forms.
    EXPECT_EQ(Rows(*connection, "SELECT a.ID FROM Table1 a JOIN Table1 b ON b.ID = a.ID * 1.0 "
                                "WHERE a.ID = 5"),
              std::vector<std::string>{"5"});
    // Case-blind comparisons find their rows through the index too.
    auto nocase = connection->PrepareNative(
        "SELECT ID FROM Table1 WHERE Field1 = 'ROW3' COLLATE NOCASE", "nocase");
    ASSERT_EQ(sqlite3_step(nocase.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(nocase.get(), 0), 3);
    EXPECT_EQ(sqlite3_step(nocase.get()), SQLITE_DONE);
    // A text literal still finds the numeric ID 4.
    EXPECT_EQ(Rows(*connection, "SELECT ID FROM Table1 WHERE ID = '4'"),
              std::vector<std::string>{"4"});
}

} // namespace
} // namespace tabulex

#include "db/SyntheticMdb.h"

namespace tabulex {
namespace {

// SQLite builds no index on a virtual table by itself: without the hash index this join
// visits 20,000 x 20,000 rows. With it each side is scanned once.
TEST(DbQueryJoin, JoinsLargeTablesThroughTheHashIndex) {
    TABULEX_NEEDS_FIXTURES();
    constexpr std::int64_t kRows = 20000;
    TDbConnection connection;
    // The database is built in memory from the currency fixture grown to 20000 rows. Each row's
    // stored Money is (id % 100) × 10000, which reads back as id % 100.
    connection.OpenImage(synthetic::SyntheticCurrencyDatabase(
                             test::ReadBytes(Fixture("V2016/currency.accdb")), kRows,
                             [](std::int64_t id) { return (id % 100) * 10000; }),
                         "synthetic.accdb");
    // Each remainder 0 to 99 occurs 200 times among 20000 rows, so the sum is 200 × 4950 = 990000.
    EXPECT_EQ(Rows(connection, "SELECT count(*), sum(a.Money) FROM [Table] a JOIN [Table] b ON "
                               "b.ID = a.ID"),
              std::vector<std::string>{"20000|990000"});
    // Money reads 0 to 99, so a.ID 1, 2 and 3 each match the 200 rows holding that number: 3 × 200
    // = 600.
    EXPECT_EQ(Rows(connection, "SELECT count(*) FROM [Table] a JOIN [Table] b ON b.Money = "
                               "a.ID WHERE a.ID <= 3"),
              std::vector<std::string>{"600"});
    // The joins on ID and on Money leave two hash indexes in place.
    EXPECT_EQ(connection.VirtualTables().HashIndexCount(), 2u);
    TDbQuery query(connection);
    query.SetSql("SELECT * FROM [Table]");
    query.Open();
    EXPECT_TRUE(query.ReadsDirectly());
    EXPECT_EQ(query.RecordCount(), kRows);
    // Later queries of the table take the count the first one made, their limit applied.
    TDbQuery again(connection);
    again.SetSql("SELECT TOP 5 * FROM [Table]");
    again.Open();
    EXPECT_EQ(again.RecordCount(), 5);
    // Without TOP the full count comes back, and walking every row confirms it.
    again.SetSql("SELECT ID FROM [Table]");
    again.Open();
    EXPECT_EQ(again.RecordCount(), kRows);
    std::int64_t read = 0;
    for (; !again.Eof(); again.Next())
        ++read;
    EXPECT_EQ(read, kRows);
}

} // namespace
} // namespace tabulex
