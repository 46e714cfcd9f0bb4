// The SQL window's scripts: changes applied in groups with a running count, queries kept for
// the grid, and the first failing statement ending the run.

#include "source/SqlScriptRunner.h"

#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::TTempDir;

class SqlScriptRunner : public testing::Test {
protected:
    void SetUp() override {
        const std::string path = (FDir.Path() / "script.mdb").string();
        TAccessCreator::Create(path, "Admin", "");
        FConnection.SetDatabase(path);
        FConnection.Open();
    }
    std::int64_t Count(const std::string& table) {
        TDbQuery query(FConnection);
        query.SetSql("select count(*) from [" + table + "]");
        query.Open();
        return query.AsInt64(0);
    }

    TTempDir FDir;
    TDbConnection FConnection;
};

TEST_F(SqlScriptRunner, CountsInsertedRowsAndReportsEveryThousand) {
    std::string script = "create table T (N integer, S text(20));\n";
    for (int i = 1; i <= 2500; ++i)
        script += "insert into T (N, S) values (" + std::to_string(i) + ", 'r" + std::to_string(i) +
                  "');\n";
    script += "select * from T where N > 10";
    TSqlScriptRunner runner(FConnection);
    std::vector<std::int64_t> progress;
    runner.OnProgress = [&](std::int64_t affected) { progress.push_back(affected); };
    const TSqlScriptOutcome outcome = runner.Run(script);
    EXPECT_EQ(outcome.Error, "");
    EXPECT_EQ(outcome.Affected, 2500);
    EXPECT_EQ(progress, (std::vector<std::int64_t>{1000, 2000}));
    EXPECT_EQ(outcome.LastQuery, "select * from T where N > 10");
    EXPECT_EQ(Count("T"), 2500);
}

TEST_F(SqlScriptRunner, TheFirstFailingStatementEndsTheRunAndEarlierOnesStay) {
    TSqlScriptRunner runner(FConnection);
    const TSqlScriptOutcome outcome =
        runner.Run("create table T (N integer);\ninsert into T values (1);\n"
                   "select * from Missing;\ninsert into T values (2)");
    EXPECT_NE(outcome.Error.find("Missing"), std::string::npos) << outcome.Error;
    EXPECT_EQ(outcome.Affected, 1);
    EXPECT_EQ(Count("T"), 1);
}

TEST_F(SqlScriptRunner, StatementsTheWriterRefusesEndTheRunWithItsReason) {
    TSqlScriptRunner runner(FConnection);
    runner.Run("create table T (N integer);\ninsert into T values (1)");
    const TSqlScriptOutcome outcome = runner.Run("alter table T add column M integer");
    EXPECT_FALSE(outcome.Error.empty());
    EXPECT_EQ(Count("T"), 1);
}

TEST_F(SqlScriptRunner, RowsADeleteRemovesAreCounted) {
    TSqlScriptRunner runner(FConnection);
    const TSqlScriptOutcome outcome =
        runner.Run("create table T (N integer);\ninsert into T values (1);\n"
                   "insert into T values (2);\ninsert into T values (3);\n"
                   "delete from T where N > 1;\ninsert into T values (4)");
    EXPECT_TRUE(outcome.Error.empty()) << outcome.Error;
    EXPECT_TRUE(outcome.Changed);
    EXPECT_EQ(outcome.Affected, 6);
    EXPECT_EQ(Count("T"), 2);
}

} // namespace
} // namespace tabulex
