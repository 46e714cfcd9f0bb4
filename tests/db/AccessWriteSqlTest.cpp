/*
 * Tests ParseAccessWrite and IsAccessWriteStatement. One parameterized test covers single literals
 * in INSERT VALUES: binary, GUID, number, date, quoted strings with comments around them, and
 * NULL. Other tests cover CREATE TABLE columns and indexes, and telling INSERT VALUES from INSERT
 * SELECT. The last test checks that unreadable statements throw EDbSqlError carrying the
 * statement.
 */
#include "db/AccessWriteSql.h"

#include "db/DbError.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

// Each case is one INSERT with a single value, and the TMdbInput it should give; std::nullopt
// expects NULL.
struct TValueCase {
    const char* Sql;
    TMdbInput Expected;
};

class AccessWriteValues : public ::testing::TestWithParam<TValueCase> {};

TEST_P(AccessWriteValues, ReadsTheLiteralAsAccessWritesIt) {
    const TAccessWriteStatement s = ParseAccessWrite(GetParam().Sql);
    ASSERT_EQ(s.Kind, TAccessWriteStatement::TKind::Insert);
    // These ASSERTs end a case early, so Rows[0][0] is only read when it exists.
    ASSERT_EQ(s.Rows.size(), 1u);
    ASSERT_EQ(s.Rows[0].size(), 1u);
    EXPECT_EQ(s.Rows[0][0], GetParam().Expected) << GetParam().Sql;
}

// "0x" gives empty binary data. The "{guid {...}}" wrapper is dropped. A bare GUID keeps its
// braces and letter case. The number is kept as its written text, and the date is given as
// year-month-day.
const TValueCase kValues[] = {
    {"INSERT INTO t VALUES (0x00FF10)", std::string("\x00\xFF\x10", 3)},
    {"INSERT INTO t VALUES (0x)", std::string()},
    {"INSERT INTO t VALUES ({guid {12345678-9ABC-DEF0-1234-56789ABCDEF0}})",
     std::string("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")},
    {"INSERT INTO t VALUES ({12345678-9abc-def0-1234-56789abcdef0})",
     std::string("{12345678-9abc-def0-1234-56789abcdef0}")},
    {"INSERT INTO t VALUES (-1e39)", std::string("-1e39")},
    {"INSERT INTO t VALUES (#12/31/1899 06:00:00#)", std::string("1899-12-31 06:00:00")},
    {"INSERT INTO t /* a block\n comment */ VALUES ('it''s') -- the end", std::string("it's")},
    {"INSERT INTO t VALUES (NULL);", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Literals, AccessWriteValues, ::testing::ValuesIn(kValues));

TEST(AccessWriteSql, TellsInsertValuesFromInsertSelectByItsKeyword) {
    EXPECT_TRUE(IsAccessWriteStatement("insert into t (a, b) values (1, 'x')"));
    // Only a VALUES keyword outside strings and brackets counts: a table named [Select] still
    // gives an insert, while 'VALUES' as a string or [Values] as a name does not.
    EXPECT_TRUE(IsAccessWriteStatement("INSERT INTO [Select] VALUES ('SELECT')"));
    EXPECT_FALSE(IsAccessWriteStatement("INSERT INTO t (a) SELECT 'VALUES' FROM u"));
    EXPECT_FALSE(IsAccessWriteStatement("INSERT INTO t SELECT [Values] FROM u"));
    // Statements other than INSERT, such as DROP TABLE, also count as write statements.
    EXPECT_TRUE(IsAccessWriteStatement("DROP TABLE t"));
    EXPECT_FALSE(IsAccessWriteStatement("SELECT 'VALUES' FROM t"));
}

TEST(AccessWriteSql, ReadsNamesTypesAndKeysOfCreateTable) {
    const TAccessWriteStatement s = ParseAccessWrite(
        "CREATE TABLE [Order Lines] /* lines */ (Id COUNTER PRIMARY KEY, [Note] TEXT(40) NOT NULL, "
        "Amount DECIMAL(10,2), CONSTRAINT ux UNIQUE (Note DESC))");
    ASSERT_EQ(s.Kind, TAccessWriteStatement::TKind::CreateTable);
    EXPECT_EQ(s.Table, "Order Lines");
    ASSERT_EQ(s.NewTable.Columns.size(), 3u);
    EXPECT_TRUE(s.NewTable.Columns[0].AutoNumber);
    EXPECT_EQ(s.NewTable.Columns[1].Characters, 40);
    EXPECT_TRUE(s.NewTable.Columns[1].Required);
    EXPECT_EQ(s.NewTable.Columns[2].Precision, 10);
    // The column's PRIMARY KEY gives the first index and the CONSTRAINT clause the second, with
    // one descending flag per index column.
    ASSERT_EQ(s.NewTable.Indexes.size(), 2u);
    EXPECT_TRUE(s.NewTable.Indexes[0].Primary);
    EXPECT_EQ(s.NewTable.Indexes[1].Name, "ux");
    EXPECT_EQ(s.NewTable.Indexes[1].Descending, std::vector<bool>{true});
}

TEST(AccessWriteSql, RefusesWhatItCannotReadNamingTheStatement) {
    const char* const bad[] = {
        "INSERT INTO t VALUES (0xABC)",        // half a byte
        "INSERT INTO t VALUES ('open)",        // unterminated string
        "INSERT INTO t /* open VALUES (1)",    // unterminated comment
        "INSERT INTO t VALUES ({guid {1-2-3)", // unterminated GUID
        "INSERT INTO t VALUES (0x12G4)",       // no hex digit
        "CREATE TABLE t (a TEXT(300))",        // too long
        "INSERT INTO t VALUES (1) garbage",    // text after the end
    };
    // A statement that parses records a failure. Only EDbSqlError is caught, so any other
    // exception ends the test as an error.
    for (const char* sql : bad) {
        try {
            ParseAccessWrite(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const EDbSqlError& error) {
            EXPECT_EQ(error.Statement(), sql);
            EXPECT_NE(std::string(error.what()).find(sql), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace tabulex
