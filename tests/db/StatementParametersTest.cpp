// The parameters a statement asks for are known before it runs, so that the window can ask
// the user for their values first.

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

// Expected lists the names in the order StatementParameters must return them.
struct TParameterCase {
    const char* Sql;
    std::vector<std::string> Expected;
};

class StatementParameters : public testing::TestWithParam<TParameterCase> {
protected:
    // Each case opens the test tables database afresh; StatementParameters is asked without
    // running the statement.
    void SetUp() override {
        FConnection.SetDatabase(test::TestTables().string());
        FConnection.Open();
    }
    TDbConnection FConnection;
};

TEST_P(StatementParameters, ListsDeclaredThenImplicitNames) {
    EXPECT_EQ(FConnection.StatementParameters(GetParam().Sql), GetParam().Expected);
}

// Declared PARAMETERS names come first, then bracketed names that name no column, such as [y]; [X]
// repeats [x] regardless of case and is not listed again, an alias such as Name is no parameter,
// and the insert, the delete and the malformed select yield an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementParameters,
    testing::Values(TParameterCase{"select A, E from Table1", {}},
                    TParameterCase{"select A from Table1 where E > [Lowest]", {"Lowest"}},
                    TParameterCase{"PARAMETERS [Start] DateTime, [Top Value] Long; "
                                   "select A from Table1 where G >= [Start] and E < [Top Value]",
                                   {"Start", "Top Value"}},
                    TParameterCase{
                        "PARAMETERS [x] Text; select A, [y] from Table1 where B = [x] or B = [X]",
                        {"x", "y"}},
                    TParameterCase{"select A as Name, Name & '!' as Loud from Table1", {}},
                    TParameterCase{"insert into Table1 (A) values ('z')", {}},
                    TParameterCase{"delete from Table1 where A = [Which]", {}},
                    TParameterCase{"select from where", {}}));

TEST(StatementParameterValues, AListedParameterRunsWithTheValueGivenForIt) {
    TDbConnection connection;
    connection.SetDatabase(test::TestTables().string());
    connection.Open();
    const std::string sql = "select A from Table1 where E > [Lowest] order by A";
    ASSERT_EQ(connection.StatementParameters(sql), std::vector<std::string>{"Lowest"});
    // The value is set in the session of the connection before the query opens; with E > 1000 only
    // the row whose A is abcdefg remains.
    connection.ParameterValues().Session.Set("Lowest", "1000");
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.AsText(0), "abcdefg");
    query.Next();
    EXPECT_TRUE(query.Eof());
}

} // namespace
} // namespace tabulex
