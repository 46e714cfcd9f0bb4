/*
 * Tests the SQL text helpers that split a script, spot statements that would change data and
 * recognise plain table reads. It also tests the script runner, which executes statements in order
 * on one connection. A script given a dataset opens its row-returning statements into it, so the
 * last one to succeed is what remains. An error handler chooses, for each failing statement,
 * whether to fail, continue or abort, and writing statements are refused.
 */
#include "db/DbScript.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "db/DbTestUtil.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::Fixture;

// Semicolons inside quotes, brackets, backticks, #dates# and comments do not split. Empty and
// comment-only pieces are dropped, and a leading comment stays as the prefix of the statement that
// follows it.
TEST(DbSqlText, SplitsStatementsOutsideQuotesBracketsAndComments) {
    const auto statements =
        SplitSqlStatements("select 'a;b' as [x;y] from t; -- note; still a comment\n"
                           "select \"q;\" /* ; */ from `u;v`;;\n"
                           "select #1/1/2020# ; /* only a comment; */ ; select 'it''s;'");
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], "select 'a;b' as [x;y] from t");
    EXPECT_EQ(statements[1], "-- note; still a comment\nselect \"q;\" /* ; */ from `u;v`");
    EXPECT_EQ(statements[2], "select #1/1/2020#");
    EXPECT_EQ(statements[3], "select 'it''s;'");
    EXPECT_TRUE(SplitSqlStatements("  ;\n -- nothing\n").empty());
}

// Only the leading keyword counts, found after comments and parentheses. INTO inside a subquery
// and keywords inside quotes or brackets are ignored.
TEST(DbSqlText, RecognisesStatementsThatWouldChangeTheDatabase) {
    EXPECT_EQ(ChangingStatementKind("insert into t values (1)"), "INSERT");
    EXPECT_EQ(ChangingStatementKind("/* x */ (DELETE FROM t)"), "DELETE");
    EXPECT_EQ(ChangingStatementKind("SELECT a INTO b FROM c"), "SELECT ... INTO");
    EXPECT_EQ(ChangingStatementKind("SELECT a FROM c WHERE b IN (SELECT x INTO y FROM z)"), "");
    EXPECT_EQ(ChangingStatementKind("SELECT 'insert into' FROM [into]"), "");
    EXPECT_EQ(FirstSqlKeyword("  ((select 1))"), "SELECT");
}

// A plain read names one table and selects * or bare or qualified columns, with an optional TOP
// and a WHERE 1=0 that marks no rows. Aliases, DISTINCT, real filters, ORDER BY, a qualifier
// naming another table, expressions, several tables and WHERE 1=1 all fall outside it.
TEST(DbSqlText, RecognisesPlainTableReads) {
    auto simple = ParseSimpleSelect("select top 10 * from [Orders]");
    EXPECT_TRUE(simple.Valid);
    EXPECT_TRUE(simple.AllColumns);
    EXPECT_EQ(simple.Top, 10);
    EXPECT_EQ(simple.Table, "Orders");
    simple =
        ParseSimpleSelect("SELECT [a b], c, [Order Details].[d] FROM [Order Details] where 1=0;");
    EXPECT_TRUE(simple.Valid);
    EXPECT_TRUE(simple.NoRows);
    EXPECT_EQ(simple.Columns, (std::vector<std::string>{"a b", "c", "d"}));
    for (const char* sql :
         {"select a as b from t", "select distinct a from t", "select a from t where a = 1",
          "select a from t order by a", "select t.a from u", "select a + 1 from t",
          "select * from t, u", "select * from t where 1=1"})
        EXPECT_FALSE(ParseSimpleSelect(sql).Valid) << sql;
}

class DbScriptTest : public testing::Test {
protected:
    void SetUp() override {
        TABULEX_NEEDS_FIXTURES();
        FConnection.SetDatabase(Fixture("V2019/extdate.accdb").string());
        FConnection.Open();
    }
    TDbConnection FConnection;
};

TEST_F(DbScriptTest, OpensTheStatementThatReturnsRowsIntoTheQuery) {
    TDbQuery query(FConnection);
    TDbScript script(FConnection);
    script.SetDataSet(&query);
    // Both statements return rows, and the query ends holding the second: IDs 8 and 9.
    script.SetSql("SELECT Field1 FROM Table1; SELECT ID FROM Table1 WHERE ID > 7 ORDER BY ID;");
    script.Execute();
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.AsText(0), "8");
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(DbScriptTest, StopsAtTheFirstFailingStatementWithItsError) {
    TDbQuery query(FConnection);
    TDbScript script(FConnection);
    script.SetDataSet(&query);
    script.SetSql("SELECT 1 AS one; SELECT * FROM Missing; SELECT 3 AS three");
    std::vector<std::string> failed;
    // Fail passes the error out of Execute after the handler has seen only the failing statement.
    // The query keeps the first result, and the third statement never replaces it.
    script.SetOnError([&](const std::string& statement, const EDbError&) {
        failed.push_back(statement);
        return TDbScriptErrorAction::Fail;
    });
    try {
        script.Execute();
        FAIL();
    } catch (const EDbSqlError& error) {
        EXPECT_NE(std::string(error.what()).find("Missing"), std::string::npos);
    }
    EXPECT_EQ(failed, std::vector<std::string>{"SELECT * FROM Missing"});
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.FieldName(0), "one"); // the first statement ran
}

TEST_F(DbScriptTest, ErrorHandlerMayGoOnOrStopQuietly) {
    TDbQuery query(FConnection);
    TDbScript script(FConnection);
    script.SetDataSet(&query);
    script.SetSql("SELECT * FROM Missing; SELECT 2 AS two; SELECT * FROM Gone; SELECT 4 AS four");
    // Continue skips each failing statement, so the last result, four, stays.
    script.SetOnError(
        [](const std::string&, const EDbError&) { return TDbScriptErrorAction::Continue; });
    script.Execute();
    EXPECT_EQ(query.FieldName(0), "four");
    // BreakExec together with Abort stops after two without throwing.
    script.SetOnError([&](const std::string&, const EDbError&) {
        script.BreakExec();
        return TDbScriptErrorAction::Abort;
    });
    script.SetSql("SELECT 2 AS two; SELECT * FROM Gone; SELECT 4 AS four");
    script.Execute();
    EXPECT_EQ(query.FieldName(0), "two");
    // A handler that raises its own error leaves Execute with it.
    script.SetOnError(
        [](const std::string& statement, const EDbError& error) -> TDbScriptErrorAction {
            throw std::runtime_error("Run sql error: " + statement + " " + error.what());
        });
    EXPECT_THROW(script.Execute(), std::runtime_error);
}

TEST_F(DbScriptTest, RefusesChangesToTheDatabase) {
    TDbScript script(FConnection);
    // The SELECT ahead of it does not keep the UPDATE from being refused.
    script.SetSql("SELECT 1; UPDATE Table1 SET Field1 = 'x'");
    EXPECT_THROW(script.Execute(), EDbReadOnly);
}

} // namespace
} // namespace tabulex
