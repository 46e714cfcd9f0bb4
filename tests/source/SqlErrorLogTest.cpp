// A statement that fails is named with its error in the command-line log, whichever part of
// a run was running it.
#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "log/Log.h"
#include "source/UniDBReader.h"
#include "source/UniSqlExecutor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

class TErrorLines : public TLogAppender {
public:
    TErrorLines() {
        MinLevel = TLogLevel::Error;
        TLog::GetLogger("cmdline").AddAppender(this);
    }
    ~TErrorLines() override { TLog::GetLogger("cmdline").RemoveAppender(this); }
    void Append(const std::string& line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};

class SqlErrorLog : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = (Dir.Path() / "empty.mdb").string();
        TAccessCreator::Create(path, "Admin", "");
        Connection.SetDatabase(path);
        Connection.Open();
    }
    test::TTempDir Dir;
    TDbConnection Connection;
    TErrorLines Log;
};

TEST_F(SqlErrorLog, AFailingSourceQueryNamesItsStatementThenCrLfThenTheError) {
    TUniDBReader reader;
    reader.SetConnection(&Connection);
    reader.Sql = "select * from [No Such Table]";
    EXPECT_ANY_THROW(reader.Open());
    ASSERT_EQ(Log.Lines.size(), 1u);
    EXPECT_EQ(Log.Lines[0].rfind("[error]\tRun sql error: select * from [No Such Table]\r\n", 0),
              0u)
        << Log.Lines[0];
    EXPECT_GT(Log.Lines[0].size(), std::string("[error]\tRun sql error: \r\n").size() + 29);
}

TEST_F(SqlErrorLog, AFailingScriptStatementIsLoggedTheSameWay) {
    TUniSqlExecutor executor;
    executor.SetConnection(&Connection);
    EXPECT_ANY_THROW(executor.Execute("select 1;\nselect * from Nowhere"));
    ASSERT_EQ(Log.Lines.size(), 1u);
    EXPECT_EQ(Log.Lines[0].rfind("[error]\tRun sql error: select * from Nowhere\r\n", 0), 0u)
        << Log.Lines[0];
}

} // namespace
} // namespace tabulex
