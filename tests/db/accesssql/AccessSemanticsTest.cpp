// Each Access semantic with a small case that plain SQLite gets wrong or refuses.
#include "db/AccessSqlTestDb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tabulex {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Each test builds a new fixture, so Db, Values and Context start fresh and every test sees the
// same Games rows.
class AccessSemantics : public ::testing::Test {
protected:
    AccessSemantics() {
        // The parameter tests change Values after this call and expect the next query to see the
        // change, so queries read the values through this pointer when they run, not when the
        // fixture is built.
        RegisterAccessParameters(Db.Handle(), &Values);
        // Crosstab translation asks this callback for the pivot values. It runs the given SQL on
        // Db and turns each result row into a pair of an SQL literal and a column name. Row b
        // becomes {"'b'", "b"}, and a Null row, printed as "<null>", becomes {"NULL", "<>"}.
        Context.PivotValues = [this](const std::string& sql) {
            std::vector<TPivotValue> values;
            for (const std::string& row : Db.RunSqlite(sql))
                values.push_back(row == "<null>" ? TPivotValue{"NULL", "<>"}
                                                 : TPivotValue{"'" + row + "'", row});
            return values;
        };
        // Season holds 'a' and 'A', a repeated 'b' and a Null, so the crosstab sees case folding
        // and a Null column, and the parameter queries can match more than one row per team.
        Db.Exec("CREATE TABLE Games (Team TEXT, Won INTEGER, Season TEXT);"
                "INSERT INTO Games VALUES ('Owls', 1, 'b'), ('Owls', 0, 'a'), ('Owls', 1, 'A'),"
                "('Bees', 1, 'b'), ('Bees', 1, 'b'), ('Bees', 0, NULL);");
    }
    // Translates with this fixture's Context, so implicit parameters and pivot lookups apply, then
    // runs the result on SQLite.
    std::vector<std::string> Rows(const std::string& accessSql) {
        return Db.RunSqlite(TranslateAccessSql(accessSql, Context));
    }
    std::vector<std::string> Columns(const std::string& accessSql) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = TranslateAccessSql(accessSql, Context);
        // The statement is only prepared, never stepped, so this reports the result column names
        // without running the query.
        sqlite3_prepare_v2(Db.Handle(), sql.c_str(), -1, &stmt, nullptr);
        std::vector<std::string> names;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            names.push_back(sqlite3_column_name(stmt, i));
        sqlite3_finalize(stmt);
        return names;
    }
    //! What SQLite itself makes of the text: its error message, or its rows.
    std::string PlainSqlite(const std::string& sql) {
        try {
            std::string out;
            // Each row is followed by ";", so a single row "1|0" comes back as "1|0;".
            for (const std::string& row : Db.RunSqlite(sql))
                out += row + ";";
            return out;
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }

    test::TAccessSqlTestDb Db;
    TAccessParameterValues Values;
    TAccessSqlContext Context;
};

TEST_F(AccessSemantics, AnAliasServesTheLaterColumnsOfItsSelectList) {
    // Wins and Totals are computed in the same SELECT list. Each team has 2 wins over 3 rows,
    // which gives 2/3, and the r ending marks a real number in these expected strings.
    const std::string sql = "SELECT Team, Sum(Won) AS Wins, Count(Won) AS Totals, "
                            "[Wins]/[Totals] AS Ratio FROM Games GROUP BY Team ORDER BY Team";
    EXPECT_THAT(Rows(sql),
                ElementsAre("Bees|2|3|0.666666666666667r", "Owls|2|3|0.666666666666667r"));
    EXPECT_THAT(PlainSqlite(sql), HasSubstr("no such column: Wins"));
}

TEST_F(AccessSemantics, AnAliasServesWhereAndTheOrderOfATopQuery) {
    // The alias is built on another alias, and TOP with ORDER BY ranks by it.
    const std::string sql = "SELECT TOP 1 Won * 10 AS Points, Points + 1 AS Bonus FROM Games "
                            "WHERE Bonus > 5 ORDER BY Bonus DESC";
    // Only rows with Won = 1 pass the WHERE, each with Bonus 11; a Won = 0 row would have Bonus 1.
    // All four of those rows tie for first place, so TOP 1 returns four rows.
    EXPECT_THAT(Rows(sql), ElementsAre("10|11", "10|11", "10|11", "10|11"));
    EXPECT_THAT(PlainSqlite(sql), HasSubstr("error"));
}

TEST_F(AccessSemantics, ParametersTakeTheirValuesWhenTheQueryRuns) {
    const std::string sql = "PARAMETERS [Which team?] Text(255), [At least] Long;\r\n"
                            "SELECT Season FROM Games WHERE Team = [Which team?] AND Won >= "
                            "[At least]";
    EXPECT_THAT(PlainSqlite(sql), HasSubstr("error"));
    try {
        Rows(sql);
        FAIL() << "ran without values";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("needs a value for its parameter [Which team?]"));
    }
    // The stored name differs in case from the declared [Which team?], so the lookup must ignore
    // case.
    Values.Session.Set("which TEAM?", "Owls");
    Values.Session.Set("At least", "1");
    // The Owls rows with Won >= 1 have seasons 'b' and 'A'; the 'a' row has Won 0.
    EXPECT_THAT(Rows(sql), UnorderedElementsAre("b", "A"));
    // The CommandLine value replaces the Session value 1 for the same name, which lets the Won = 0
    // row in.
    Values.CommandLine.Set("At least", "0");
    EXPECT_THAT(Rows(sql), UnorderedElementsAre("b", "a", "A"));
    // "many" is no number, so the Long parameter fails when the query runs.
    Values.CommandLine.Set("At least", "many");
    EXPECT_THROW(Rows(sql), std::runtime_error);
}

TEST_F(AccessSemantics, AnUndeclaredNameIsAParameter) {
    // A bracketed name listed here that is no column is read as a parameter and takes its value
    // from Values like a declared one.
    Context.ImplicitParameters = {"Wanted season"};
    Values.Session.Set("Wanted season", "b");
    // Season 'b' holds one Owls row and two Bees rows.
    EXPECT_THAT(Rows("SELECT Team FROM Games WHERE Season = [Wanted season]"),
                ElementsAre("Owls", "Bees", "Bees"));
    EXPECT_THAT(PlainSqlite("SELECT Team FROM Games WHERE Season = \"Wanted season\""),
                HasSubstr("error"));
}

TEST_F(AccessSemantics, CrosstabColumnsComeSortedFromTheData) {
    const std::string sql = "TRANSFORM Sum(Won) AS Total SELECT Team, Count(*) AS Games "
                            "FROM Games GROUP BY Team ORDER BY Team PIVOT Season";
    // "a" and "A" are one value, as Access compares text; Null makes the column "<>".
    EXPECT_THAT(Columns(sql), ElementsAre("Team", "Games", "<>", "a", "b"));
    // Bees: its Null-season row has Won 0, so "<>" is 0; it has no 'a' row, so that cell is Null;
    // its two 'b' rows sum to 2. Owls has no Null season, and 'a' plus 'A' sum 0 + 1 = 1.
    EXPECT_THAT(Rows(sql), ElementsAre("Bees|3|0|<null>|2", "Owls|3|<null>|1|1"));
    EXPECT_THAT(PlainSqlite(sql), HasSubstr("error"));
}

TEST_F(AccessSemantics, CrosstabInListFixesTheColumns) {
    const std::string sql = "TRANSFORM Count(*) SELECT Team FROM Games GROUP BY Team "
                            "PIVOT Season IN ('b', 'z')";
    // The IN list sets the columns in its own order, even though no row has Season 'z'.
    EXPECT_THAT(Columns(sql), ElementsAre("Team", "b", "z"));
    // Count(*) fills the empty 'z' cells with 0, not Null; Bees has two 'b' rows and Owls has one.
    EXPECT_THAT(Rows(sql), UnorderedElementsAre("Bees|2|0", "Owls|1|0"));
}

TEST_F(AccessSemantics, DomainAggregatesAreSubqueries) {
    const std::string sql = "SELECT DISTINCT Team, DCount(\"*\", \"Games\", \"Won = 1\") AS Wins, "
                            "DLookup(\"Team\", \"Games\", \"Season Is Null\") AS Odd FROM Games";
    // DCount counts Won = 1 over the whole table, 4 rows, whatever the outer row. DLookup finds
    // the only Null-season row, which belongs to Bees. DISTINCT then leaves one row per team.
    EXPECT_THAT(Rows(sql), UnorderedElementsAre("Owls|4|Bees", "Bees|4|Bees"));
    EXPECT_THAT(PlainSqlite(sql), HasSubstr("error"));
    try {
        // This criterion is built from each outer row's Team, so it is only known at run time, and
        // the translation rejects it.
        Rows("SELECT DSum(\"Won\", \"Games\", \"Team = '\" & Team & \"'\") FROM Games");
        FAIL() << "a computed criterion ran";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("DSum can run only when its arguments are texts"));
    }
}

TEST_F(AccessSemantics, ComparisonsGiveMinusOneForTrue) {
    const std::string sql = "SELECT (1 = 1) AS Yes, (1 = 2) AS No";
    // SQLite gives 1 for a true comparison, and the translation turns it into -1.
    EXPECT_THAT(Rows(sql), ElementsAre("-1|0"));
    EXPECT_EQ(PlainSqlite(sql), "1|0;");
}

} // namespace
} // namespace tabulex
