/*
 * Tests TDbMetaData's schema rows. Tables and views are filtered by catalog, schema, type and
 * name. Columns are described with type, size, nullability and default. Indexes, index columns and
 * key columns are listed. Saved queries are classified as views or action queries. The Rows helper
 * reduces every metadata row to chosen columns joined by '|'.
 */
#include "db/DbMetaData.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbTestUtil.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::Fixture;

// Rows of one metadata kind as "A|B|..." of the given columns.
std::vector<std::string> Rows(TDbConnection& connection, const std::string& kind,
                              const std::vector<std::pair<std::string, std::string>>& restrictions,
                              const std::vector<std::string>& columns) {
    TDbMetaData meta(connection);
    // Kind and restrictions must be set before Open; every row is then read until Eof.
    meta.SetKind(kind);
    for (const auto& [name, value] : restrictions)
        meta.SetRestriction(name, value);
    meta.Open();
    std::vector<std::string> rows;
    for (; !meta.Eof(); meta.Next()) {
        std::string row;
        for (std::size_t i = 0; i < columns.size(); ++i)
            row += (i ? "|" : "") + meta.Value(columns[i]);
        rows.push_back(row);
    }
    return rows;
}

class DbMetaDataTest : public testing::Test {
protected:
    // Tests that switch fixtures close FConnection before opening it again.
    void Open(const std::string& fixture) {
        FConnection.SetDatabase(Fixture(fixture).string());
        FConnection.Open();
    }
    TDbConnection FConnection;
};

TEST_F(DbMetaDataTest, ListsTablesAndViewsWithTheirRestrictions) {
    TABULEX_NEEDS_FIXTURES();
    Open("V2003/test.mdb");
    const std::string database = FConnection.Database();
    // The full database path as catalog, an empty schema and type TABLE give the user tables only.
    EXPECT_EQ(
        Rows(FConnection, "Tables",
             {{"TABLE_CATALOG", database}, {"TABLE_SCHEMA", ""}, {"TABLE_TYPE", "TABLE"}},
             {"TABLE_NAME", "TABLE_TYPE"}),
        (std::vector<std::string>{"Table1|TABLE", "Table2|TABLE", "Table3|TABLE", "Table4|TABLE"}));
    EXPECT_TRUE(Rows(FConnection, "Tables", {{"TABLE_TYPE", "VIEW"}}, {"TABLE_NAME"}).empty());
    // A non-empty schema such as "dbo" matches nothing.
    EXPECT_TRUE(Rows(FConnection, "Tables", {{"TABLE_SCHEMA", "dbo"}}, {"TABLE_NAME"}).empty());
    EXPECT_TRUE(
        Rows(FConnection, "Tables", {{"TABLE_CATALOG", "other.mdb"}}, {"TABLE_NAME"}).empty());
    // The catalog also matches the bare file name, and "table3" finds "Table3" in its stored
    // spelling.
    EXPECT_EQ(Rows(FConnection, "Tables", {{"TABLE_CATALOG", "test.mdb"}, {"TABLE_NAME", "table3"}},
                   {"TABLE_NAME"}),
              std::vector<std::string>{"Table3"});
    // System tables appear only under the type "SYSTEM TABLE".
    EXPECT_FALSE(
        Rows(FConnection, "Tables", {{"TABLE_TYPE", "SYSTEM TABLE"}}, {"TABLE_NAME"}).empty());
}

TEST_F(DbMetaDataTest, DescribesColumnsWithTypeLengthNullabilityAndDefault) {
    TABULEX_NEEDS_FIXTURES();
    Open("V2003/test.mdb");
    const auto rows = Rows(FConnection, "Columns", {{"TABLE_SCHEMA", ""}, {"TABLE_NAME", "Table1"}},
                           {"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION",
                            "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"});
    // Fields that do not apply are empty: text columns have no precision and BIT has no default.
    // Numeric columns report the default "0".
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "A|VARCHAR|50|||1|", "B|VARCHAR|100|||1|", "C|BYTE|1|3|0|1|0",
                        "D|SMALLINT|2|5|0|1|0", "E|INTEGER|4|10|0|1|0", "F|DOUBLE|8|15||1|0",
                        "G|DATETIME|8|||1|", "H|CURRENCY|8|19|4|1|0", "I|BIT|0|||1|"}));
    FConnection.Close();
    Open("V2016/withdeletedcol.accdb");
    // The first column is Required, so NULLABLE is 0.
    EXPECT_EQ(Rows(FConnection, "Columns", {{"TABLE_NAME", "Table1"}}, {"COLUMN_NAME", "NULLABLE"})
                  .front(),
              "col1|0"); // Required
    FConnection.Close();
    Open("V2010/numeric.accdb");
    // Index 1 is the second column, a DECIMAL with precision 18 and scale 0.
    EXPECT_EQ(Rows(FConnection, "Columns", {{"TABLE_NAME", "test"}},
                   {"COLUMN_NAME", "DATA_TYPE", "DATA_PRECISION", "DATA_SCALE"})[1],
              "col2|DECIMAL|18|0");
}

TEST_F(DbMetaDataTest, GivesIndexesTheirColumnsAndThePrimaryKey) {
    TABULEX_NEEDS_FIXTURES();
    Open("V2003/test.mdb");
    // UNIQUE comes back as the text "True" or "False".
    EXPECT_EQ(Rows(FConnection, "Indexes", {{"TABLE_NAME", "Table1"}}, {"INDEX_NAME", "UNIQUE"}),
              (std::vector<std::string>{"B|False", "PrimaryKey|True"}));
    EXPECT_EQ(Rows(FConnection, "IndexColumns", {{"TABLE_NAME", "Table1"}},
                   {"INDEX_NAME", "COLUMN_NAME"}),
              (std::vector<std::string>{"B|B", "PrimaryKey|A"}));
    // SpecialColumns gives the primary key's columns with positions starting at 1; an unknown
    // table gives no rows rather than an error.
    EXPECT_EQ(Rows(FConnection, "SpecialColumns", {{"TABLE_NAME", "Table1"}},
                   {"COLUMN_NAME", "COLUMN_POSITION"}),
              std::vector<std::string>{"A|1"});
    EXPECT_TRUE(
        Rows(FConnection, "SpecialColumns", {{"TABLE_NAME", "Missing"}}, {"COLUMN_NAME"}).empty());
    TDbMetaData meta(FConnection);
    meta.SetKind("Procedures");
    // A kind this class does not serve makes Open throw EDbError.
    EXPECT_THROW(meta.Open(), EDbError);
}

} // namespace
} // namespace tabulex

namespace tabulex {
namespace {

// Saved select, crosstab and union queries are listed as VIEW, the action queries as ACTION QUERY,
// each with its QUERY_KIND; a table has an empty QUERY_KIND.
TEST(DbMetaDataQueries, SavedQueriesAreViewsOrActionQueriesWithTheirKind) {
    TABULEX_NEEDS_FIXTURES();
    TDbConnection connection;
    connection.SetDatabase(test::Fixture("queries/queryTestV2003.mdb").string());
    connection.Open();
    const std::vector<std::string> columns = {"TABLE_NAME", "TABLE_TYPE", "QUERY_KIND"};
    EXPECT_EQ(Rows(connection, "Tables", {{"TABLE_TYPE", "VIEW"}}, columns),
              (std::vector<std::string>{"SelectQuery|VIEW|Select", "CrosstabQuery|VIEW|Crosstab",
                                        "UnionQuery|VIEW|Union"}));
    EXPECT_EQ(Rows(connection, "Tables", {{"TABLE_TYPE", "ACTION QUERY"}}, columns),
              (std::vector<std::string>{
                  "UpdateQuery|ACTION QUERY|Update", "AppendQuery|ACTION QUERY|Append",
                  "DeleteQuery|ACTION QUERY|Delete", "MakeTableQuery|ACTION QUERY|Make-table",
                  "PassthroughQuery|ACTION QUERY|Pass-through",
                  "DataDefinitionQuery|ACTION QUERY|Data-definition"}));
    EXPECT_EQ(Rows(connection, "Tables", {{"TABLE_NAME", "Table1"}}, columns),
              (std::vector<std::string>{"Table1|TABLE|"}));
}

} // namespace
} // namespace tabulex
