/*
 * Checks that BuildSavedQuerySql rebuilds Access SQL text from a saved query's definition rows,
 * and that SavedQueryKind and SavedQueryReturnsRows classify those rows. Each test builds a list
 * of TQueryDefRow values with the Row helper and compares the result with exact SQL, joined by
 * CRLF. Two tests run the rebuilt SQL through TAccessSqlTestDb to check the rows it returns. A
 * parameterised suite checks the exact error text for query types the builder rejects.
 */
#include "db/mdb/SavedQuery.h"

#include "db/AccessSqlTestDb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tabulex {
namespace {

using ::testing::ElementsAre;

// Builds one definition row; the unnamed fields stay empty or zero, so each call names only what a
// case needs.
TQueryDefRow Row(int attribute, std::string expression = {}, int flag = 0, std::string name1 = {},
                 std::string name2 = {}) {
    TQueryDefRow row;
    row.Attribute = attribute;
    row.Expression = std::move(expression);
    row.Flag = flag;
    row.Name1 = std::move(name1);
    row.Name2 = std::move(name2);
    // Every row shares one owner id, so no test depends on it.
    row.ObjectId = 42;
    return row;
}

// SELECT c.City, Count(*) AS Orders ... with a join, aliases, WHERE, GROUP BY, HAVING, ORDER BY.
std::vector<TQueryDefRow> CityOrdersRows() {
    // The expected text in the next test shows the mapping: 5 rows name tables with Name2 as
    // alias, 6 rows select expressions with Name1 as alias, 7 rows join Name1 to Name2, 8 to 11
    // give WHERE, GROUP BY, HAVING and ORDER BY, and Name1 "D" makes an ORDER BY item descending.
    return {
        Row(0),
        Row(1, {}, 1),
        Row(3, {}, 0),
        Row(5, {}, 0, "Customers", "c"),
        Row(5, {}, 0, "Orders", "o"),
        Row(6, "c.City"),
        Row(6, "Count(*)", 0, "Order Count"),
        Row(7, "c.Id = o.CustomerId", 1, "c", "o"),
        Row(8, "o.Amount > 10"),
        Row(9, "c.City"),
        Row(10, "Count(*) > 1"),
        Row(11, "Count(*)", 0, "D"),
        Row(11, "c.City"),
        Row(255),
    };
}

// Table names and aliases come out bracketed, while expressions are copied verbatim; join flag 1
// gives INNER JOIN.
TEST(SavedQueryTest, RebuildsSelectWithJoinAliasWhereGroupByAndOrderBy) {
    EXPECT_EQ(BuildSavedQuerySql(CityOrdersRows()),
              "SELECT c.City, Count(*) AS [Order Count]\r\n"
              "FROM [Customers] AS [c] INNER JOIN [Orders] AS [o] ON c.Id = o.CustomerId\r\n"
              "WHERE o.Amount > 10\r\n"
              "GROUP BY c.City\r\n"
              "HAVING Count(*) > 1\r\n"
              "ORDER BY Count(*) DESC, c.City");
}

// A 4 row is inserted at index 3, just before the table rows; with an empty name it must change
// nothing.
TEST(SavedQueryTest, AnEmptyInputDatabaseRowMeansThisDatabase) {
    std::vector<TQueryDefRow> rows = CityOrdersRows();
    rows.insert(rows.begin() + 3, Row(4));
    EXPECT_EQ(BuildSavedQuerySql(rows), BuildSavedQuerySql(CityOrdersRows()));
    // With a path, the FROM clause gains IN 'path' after the last join and before WHERE.
    rows[3] = Row(4, "", 0, "C:\\data\\other.mdb");
    EXPECT_NE(BuildSavedQuerySql(rows).find("[Orders] AS [o] ON c.Id = o.CustomerId IN "
                                            "'C:\\data\\other.mdb'\r\nWHERE"),
              std::string::npos)
        << BuildSavedQuerySql(rows);
}

// Amounts above 10 count 2 orders for Berlin, 3 for Paris (5 is dropped) and 1 for Rome, which
// HAVING Count(*) > 1 removes. Descending order then gives Paris before Berlin.
TEST(SavedQueryTest, RebuiltQueryRunsThroughTheTranslator) {
    test::TAccessSqlTestDb db;
    db.Exec(
        "CREATE TABLE Customers (Id INTEGER, City TEXT);"
        "INSERT INTO Customers VALUES (1, 'Berlin'), (2, 'Paris'), (3, 'Rome');"
        "CREATE TABLE Orders (CustomerId INTEGER, Amount REAL);"
        "INSERT INTO Orders VALUES (1, 50), (1, 60), (2, 70), (2, 80), (2, 75), (2, 5), (3, 90);");
    EXPECT_THAT(db.Rows(BuildSavedQuerySql(CityOrdersRows())), ElementsAre("Paris|3", "Berlin|2"));
}

// Join flag 2 gives LEFT and 3 gives RIGHT. The two conditions on pair A–B merge into one ON, each
// in parentheses. The first join is parenthesised as the left side of the next. With no 6 rows the
// list is *.
TEST(SavedQueryTest, NestsThreeJoinsAndMergesConditionsOfOnePair) {
    const std::vector<TQueryDefRow> rows = {
        Row(1, {}, 1),
        Row(3, {}, 1 | 2),
        Row(5, {}, 0, "A"),
        Row(5, {}, 0, "B"),
        Row(5, {}, 0, "C D"),
        Row(7, "A.id = B.aid", 2, "A", "B"),
        Row(7, "A.k = B.k", 2, "A", "B"),
        Row(7, "B.id = [C D].bid", 3, "B", "C D"),
    };
    EXPECT_EQ(BuildSavedQuerySql(rows),
              "SELECT DISTINCT *\r\n"
              "FROM ([A] LEFT JOIN [B] ON (A.id = B.aid) AND (A.k = B.k)) RIGHT JOIN [C D] "
              "ON B.id = [C D].bid");
}

// The 2 row becomes a PARAMETERS line ahead of the SELECT. The option flags with Name1 "25" give
// TOP 25 PERCENT and a closing WITH OWNERACCESS OPTION line.
TEST(SavedQueryTest, WritesTopParametersAndOptions) {
    const std::vector<TQueryDefRow> rows = {
        Row(1, {}, 1),
        Row(2, {}, 10, "Which City"),
        Row(3, {}, 16 | 32 | 4, "25"),
        Row(5, {}, 0, "Customers"),
        Row(6, "Name"),
        Row(8, "City = [Which City]"),
    };
    EXPECT_EQ(BuildSavedQuerySql(rows), "PARAMETERS [Which City] Text;\r\n"
                                        "SELECT TOP 25 PERCENT Name\r\n"
                                        "FROM [Customers]\r\n"
                                        "WHERE City = [Which City]\r\n"
                                        "WITH OWNERACCESS OPTION");
}

// Type 9 rows carry each part's SELECT in Expression. The builder drops a part's trailing CRLF or
// semicolon before joining the parts with UNION.
TEST(SavedQueryTest, RebuildsUnionFromItsTwoParts) {
    std::vector<TQueryDefRow> rows = {
        Row(1, {}, 9),
        Row(3, {}, 3),
        Row(5, "SELECT City FROM Customers\r\n", 0, {}, "X7YZ_____1"),
        Row(5, "SELECT Product FROM Items;", 0, {}, "X7YZ_____2"),
        Row(11, "City"),
    };
    EXPECT_EQ(BuildSavedQuerySql(rows),
              "SELECT City FROM Customers\r\nUNION SELECT Product FROM Items\r\nORDER BY City");
    // Option flag 1 instead of 3 switches the join word to UNION ALL.
    rows[1].Flag = 1;
    EXPECT_EQ(BuildSavedQuerySql(rows),
              "SELECT City FROM Customers\r\nUNION ALL SELECT Product FROM Items\r\nORDER BY City");

    test::TAccessSqlTestDb db;
    db.Exec("CREATE TABLE Customers (City TEXT); INSERT INTO Customers VALUES ('Rome'), ('Oslo');"
            "CREATE TABLE Items (Product TEXT); INSERT INTO Items VALUES ('Pear'), ('Oslo');");
    // Since rows now holds the UNION ALL form, both 'Oslo' rows survive, and ORDER BY City sorts
    // all four.
    EXPECT_THAT(db.Rows(BuildSavedQuerySql(rows)), ElementsAre("Oslo", "Oslo", "Pear", "Rome"));
}

// A table row that has an Expression becomes a parenthesised subquery under its Name2 alias.
TEST(SavedQueryTest, DerivedTableKeepsItsSelect) {
    const std::vector<TQueryDefRow> rows = {
        Row(1, {}, 1),
        Row(5, "SELECT Id FROM T", 0, {}, "X"),
        Row(6, "X.Id"),
    };
    EXPECT_EQ(BuildSavedQuerySql(rows), "SELECT X.Id\r\nFROM (SELECT Id FROM T) AS [X]");
}

// One rejected query type and the exact message it must raise.
struct TRejected {
    int Type;
    const char* Message;
};

class SavedQueryRejectTest : public ::testing::TestWithParam<TRejected> {};

TEST_P(SavedQueryRejectTest, NamesTheQueryType) {
    try {
        // The type is set by the Flag of the 1 row, between the 0 and 255 rows.
        BuildSavedQuerySql({Row(0), Row(1, {}, GetParam().Type), Row(255)});
        FAIL() << "no error for type " << GetParam().Type;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GetParam().Message);
    }
}

const TRejected kRejected[] = {
    {2, "Saved make-table queries cannot be run: the Access database is opened read-only"},
    {3, "Saved append queries cannot be run: the Access database is opened read-only"},
    {4, "Saved update queries cannot be run: the Access database is opened read-only"},
    {5, "Saved delete queries cannot be run: the Access database is opened read-only"},
    {7, "Saved data-definition queries are not supported"},
    {8, "Saved pass-through queries are not supported"},
    {42, "Saved query of unknown type 42 is not supported"},
};
INSTANTIATE_TEST_SUITE_P(Types, SavedQueryRejectTest, ::testing::ValuesIn(kRejected));

// The selected row with Name1 becomes the TRANSFORM value. Flag 2 marks Region as the row heading,
// kept in SELECT and GROUP BY. Flag 1 moves Year out to PIVOT.
TEST(SavedQueryTest, RebuildsCrosstabFromItsValueRowHeadingsAndPivot) {
    const std::vector<TQueryDefRow> rows = {
        Row(1, {}, 6),       Row(5, {}, 0, "Sales"), Row(6, "Sum(Amount)", 0, "Total"),
        Row(6, "Region", 2), Row(6, "Year", 1),      Row(9, "Region", 2),
        Row(9, "Year", 1),   Row(11, "Region"),
    };
    EXPECT_EQ(BuildSavedQuerySql(rows), "TRANSFORM Sum(Amount) AS [Total]\r\n"
                                        "SELECT Region\r\n"
                                        "FROM [Sales]\r\n"
                                        "GROUP BY Region\r\n"
                                        "ORDER BY Region\r\n"
                                        "PIVOT Year");
    EXPECT_EQ(SavedQueryKind(rows), "Crosstab");
    EXPECT_TRUE(SavedQueryReturnsRows(rows));
    // A definition list holding only the type row is enough for classification.
    EXPECT_EQ(SavedQueryKind({Row(1, {}, 3)}), "Append");
    EXPECT_FALSE(SavedQueryReturnsRows({Row(1, {}, 3)}));
}

// A union with only one of its parts must throw rather than emit half a query.
TEST(SavedQueryTest, UnionWithoutItsPartsFails) {
    EXPECT_THROW(BuildSavedQuerySql({Row(1, {}, 9), Row(5, "SELECT 1", 0, {}, "X7YZ_____1")}),
                 std::runtime_error);
}

} // namespace
} // namespace tabulex
