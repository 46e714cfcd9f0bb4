// Every saved query of the query fixtures: listed with its kind, and each one that returns
// rows exported through a query session with the rows of the same query written by hand.
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "e2e/CliSupport.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The saved queries of each fixture, as name and kind.
const std::map<std::string, std::vector<std::pair<std::string, std::string>>> kQueries = {
    {"queries/accessLike.mdb", {{"q_like2", "Select"}}},
    {"queries/pivot.mdb", {{"q_stdev", "Crosstab"}, {"q_trim", "Crosstab"}}},
    {"queries/parameters.accdb",
     {{"createTable", "Data-definition"},
      {"Insert_from_select_abxxx", "Append"},
      {"InsertNewMembership", "Append"},
      {"InsertWithFewParameters", "Append"},
      {"InsertWithoutParameters", "Append"},
      {"InsertWithParameters", "Append"},
      {"InsertWithParametersDeclaration", "Append"},
      {"queryWithParameters", "Select"},
      {"SelectTimeValueUsingParameter", "Select"},
      {"SimpleInsert", "Append"},
      {"tq", "Select"},
      {"update_Table1_text2", "Update"},
      {"UpdateMembershipLevel", "Update"},
      {"UpdateWhere", "Update"},
      {"Z", "Select"},
      {"Z qq", "Select"}}},
};

// The nine saved queries expected in each query-test fixture. They are already sorted by name,
// matching what Listed returns.
const std::vector<std::pair<std::string, std::string>> kQueryTestKinds = {
    {"AppendQuery", "Append"},
    {"CrosstabQuery", "Crosstab"},
    {"DataDefinitionQuery", "Data-definition"},
    {"DeleteQuery", "Delete"},
    {"MakeTableQuery", "Make-table"},
    {"PassthroughQuery", "Pass-through"},
    {"SelectQuery", "Select"},
    {"UnionQuery", "Union"},
    {"UpdateQuery", "Update"}};

// Three fixtures of different file versions that hold the same saved queries.
const char* const kQueryTestFiles[] = {"queries/queryTestV1997.mdb", "queries/queryTestV2003.mdb",
                                       "queries/queryTestV2010.accdb"};

// Opens the fixture through the library directly, not through the command line. Pairs sort by name
// and then kind, byte-wise, so uppercase names come before lowercase ones.
std::vector<std::pair<std::string, std::string>> Listed(const std::string& fixture) {
    TDbConnection connection;
    connection.SetDatabase(Fixture(fixture).string());
    connection.Open();
    std::vector<std::pair<std::string, std::string>> listed;
    for (const TDbSavedQuery& query : connection.SavedQueries())
        listed.emplace_back(query.Name, query.Kind);
    std::sort(listed.begin(), listed.end());
    return listed;
}

TEST(SavedQueryFixtures, EverySavedQueryIsListedWithItsKind) {
    TABULEX_NEEDS_FIXTURES();
    for (const auto& [fixture, expected] : kQueries) {
        // The map's lists are written in no particular order, so each is sorted the same way as
        // Listed before comparing.
        auto sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_THAT(Listed(fixture), ElementsAreArray(sorted)) << fixture;
    }
    for (const char* fixture : kQueryTestFiles)
        EXPECT_THAT(Listed(fixture), ElementsAreArray(kQueryTestKinds)) << fixture;
}

// One saved query, the same query written by hand over the tables, and the parameter values
// both need (given in the session).
struct TSavedCase {
    std::string Fixture;
    // Name of the saved query, read as SELECT * FROM [Query].
    std::string Query;
    // Query over the tables that must give the same rows, in any order.
    std::string ByHand;
    std::string Parameters; // lines of the [Parameters] section
};

// Hand-written cases for three fixtures, then a SelectQuery and a UnionQuery case for each of the
// three query-test fixtures.
std::vector<TSavedCase> Cases() {
    std::vector<TSavedCase> cases = {
        {"queries/accessLike.mdb", "q_like2", "SELECT Campo2 FROM t_like2 WHERE Campo2 LIKE 'd*#'",
         ""},
        {"queries/pivot.mdb", "q_trim",
         "SELECT c_cod, Sum(c_val), Sum(IIf(Format(c_dt, 'q') = '1', c_val, Null)), "
         "Sum(IIf(Format(c_dt, 'q') = '2', c_val, Null)) FROM t_pivot GROUP BY c_cod",
         ""},
        {"queries/pivot.mdb", "q_stdev",
         "SELECT c_dt, StDev(c_val), StDev(IIf(Year(c_dt) = 2013, c_val, Null)) FROM t_pivot "
         "GROUP BY c_dt",
         ""},
        {"queries/parameters.accdb", "queryWithParameters", "SELECT text1, 0, 0, -1 FROM [table 1]",
         "a=2020-01-31\r\nb \"=x\r\n"},
        {"queries/parameters.accdb", "SelectTimeValueUsingParameter",
         "SELECT ID, TimeValue, Description FROM TimeValues WHERE ID = 1",
         "prmTimeValue=12:00:01\r\n"},
        {"queries/parameters.accdb", "tq",
         "SELECT ID, text34, meemo, nI, n7dec, textno, nDecPrec18_scala12, dop, sing FROM "
         "tAbeLLa WHERE 'set' Is Null",
         "ciccia=set\r\n"},
        {"queries/parameters.accdb", "Z", "SELECT text1, 'one', 'two', -1, 0 FROM [table 1]",
         "a=one\r\nb=two\r\nx x:e\"\" 'così'=4.5\r\n"},
        {"queries/parameters.accdb", "Z qq", "SELECT * FROM [table 1] WHERE text1 = '3x'",
         "Enter the country: Example: 'USA'=3x\r\n"},
    };
    for (const char* fixture : kQueryTestFiles) {
        cases.push_back({fixture, "SelectQuery",
                         "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3 FROM "
                         "(Table1 LEFT JOIN Table3 ON Table1.col1 = Table3.col1) INNER JOIN "
                         "Table2 ON Table3.col1 = Table2.col1 AND Table3.col1 = Table2.col2",
                         ""});
        // Its parts read columns without a FROM: Access asks for them as parameters.
        cases.push_back({fixture, "UnionQuery",
                         "SELECT 'foo', 'x' UNION SELECT 'a', 'b' UNION ALL SELECT 'c', 'd'",
                         "Table1.col1=foo\r\nTable1.col2=x\r\nTable2.col1=a\r\nTable2.col2=b\r\n"
                         "Table3.col1=c\r\nTable3.col2=d\r\nTable3.col3=zzz\r\n"});
    }
    return cases;
}

class SavedQueryExport : public ::testing::Test {
protected:
    // Exports one query through a query session; gives the exit code.
    int Export(const std::string& database, const std::string& sql, const std::string& file,
               const std::string& parameters, std::vector<std::string> extra = {}) {
        // Each call overwrites q.ulq. The header is off, so saved and hand-written queries compare
        // by rows alone and their column names may differ. The parameter lines follow the
        // [Parameters] header.
        WriteBytes(Dir / "q.ulq",
                   "[Unload]\r\nConvertType=QueryToSelectFile\r\nSourceType=Query\r\n"
                   "DestType=Tsv\r\nEncoding=UTF-8\r\nDestDelimiter=TAB\r\nDestHeader=0\r\n"
                   "DestFile=" +
                       file + "\r\nSql=" + sql + "\r\n[Parameters]\r\n" + parameters);
        // The session, database and log arguments go in front, and any extra arguments, such as
        // param:, follow them. Every call writes q.log afresh.
        extra.insert(extra.begin(), {"session=q.ulq", "database=" + database, "logfile=q.log"});
        return RunTabulex(extra, Dir.Path()).ExitCode;
    }
    // Splits on CR LF; text after the last CR LF, if any, is dropped. Sorting makes the comparison
    // ignore row order.
    std::vector<std::string> SortedLines(const std::string& file) {
        std::vector<std::string> lines;
        std::string text = ReadBytes(Dir / file);
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(text.substr(start, end - start));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    TTempDir Dir;
};

TEST_F(SavedQueryExport, EachQueryGivesTheRowsOfTheSameQueryWrittenByHand) {
    TABULEX_NEEDS_FIXTURES();
    for (const TSavedCase& c : Cases()) {
        const std::string database = Fixture(c.Fixture).string();
        // Brackets let names with spaces, such as "Z qq", be read as one table name.
        ASSERT_EQ(Export(database, "SELECT * FROM [" + c.Query + "]", "saved.tsv", c.Parameters), 0)
            << c.Fixture << " " << c.Query << ReadBytes(Dir / "q.log");
        ASSERT_EQ(Export(database, c.ByHand, "hand.tsv", c.Parameters), 0)
            << c.Fixture << " " << c.ByHand << ReadBytes(Dir / "q.log");
        // A mismatch means the saved query's translation returns different rows from the
        // hand-written equivalent.
        EXPECT_EQ(SortedLines("saved.tsv"), SortedLines("hand.tsv")) << c.Fixture << " " << c.Query;
    }
}

// Opens the query through the library and gives its column names as reported after Open.
std::vector<std::string> ColumnsOf(const std::string& fixture, const std::string& sql) {
    TDbConnection connection;
    connection.SetDatabase(Fixture(fixture).string());
    connection.Open();
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Open();
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names.push_back(query.FieldName(i));
    return names;
}

TEST(SavedQueryColumns, AreNamedAsAccessNamesThem) {
    TABULEX_NEEDS_FIXTURES();
    // A crosstab's columns are its sorted pivot values.
    EXPECT_THAT(ColumnsOf("queries/pivot.mdb", "SELECT * FROM q_trim"),
                ElementsAreArray({"c_cod", "Total_Value", "Trim 1", "Trim 2"}));
    // Table1.* beside columns of the same names from other tables: each takes its table's
    // name (SQLite alone would call them col1, col2, col3, col1:1, ...).
    EXPECT_THAT(ColumnsOf("queries/queryTestV2003.mdb", "SELECT * FROM SelectQuery"),
                ElementsAreArray({"Table1.col1", "Table1.col2", "Table1.col3", "Table2.col1",
                                  "Table2.col2", "Table3.col3"}));
    EXPECT_THAT(ColumnsOf("queries/queryTestV2003.mdb",
                          "SELECT * FROM Table1 INNER JOIN Table2 ON Table1.col1 = Table2.col1"),
                ElementsAreArray({"Table1.col1", "Table1.col2", "Table1.col3", "Table2.col1",
                                  "Table2.col2", "Table2.col3"}));
}

TEST_F(SavedQueryExport, ParametersComeFromTheCommandLineAndAreNamedWhenMissing) {
    TABULEX_NEEDS_FIXTURES();
    const std::string database = Fixture("queries/parameters.accdb").string();
    // param:NAME=VALUE on the command line supplies a parameter the session does not list.
    EXPECT_EQ(Export(database, "SELECT * FROM SelectTimeValueUsingParameter", "p.tsv", "",
                     {"param:prmTimeValue=12:00:01"}),
              0);
    EXPECT_THAT(SortedLines("p.tsv"),
                ElementsAreArray({"1\t1899-12-30 12:00:01\tone second past noon"}));
    // With no value for the parameter, the run fails with exit 1 and the log names the parameter
    // in brackets.
    EXPECT_EQ(Export(database, "SELECT * FROM SelectTimeValueUsingParameter", "p.tsv", ""), 1);
    EXPECT_THAT(LogLines(Dir / "q.log"),
                Contains(HasSubstr("needs a value for its parameter [prmTimeValue]")));
    // A PARAMETERS declaration written in the session's own query.
    EXPECT_EQ(
        Export(database,
               "PARAMETERS [Which?] Long;{<br>}SELECT text1 FROM [table 1] WHERE ID = [Which?]",
               "w.tsv", "Which?=2\r\n"),
        0);
    EXPECT_THAT(SortedLines("w.tsv"), ElementsAreArray({"3x"}));
}

TEST_F(SavedQueryExport, AQueryOverAMissingTableFailsAndTheOthersStillExport) {
    TABULEX_NEEDS_FIXTURES();
    // Table3 renamed in the catalog: the queries that read it find no such table.
    std::string image = ReadBytes(Fixture("queries/queryTestV1997.mdb"));
    // Replaces the first occurrence of "Table3" in the file with a name of the same length, so no
    // offsets move.
    image.replace(image.find("Table3"), 6, "TableX");
    WriteBytes(Dir / "renamed.mdb", image);
    const std::string database = (Dir / "renamed.mdb").string();
    EXPECT_EQ(Export(database, "SELECT * FROM SelectQuery", "s.tsv", ""), 1);
    EXPECT_THAT(LogLines(Dir / "q.log"),
                Contains(HasSubstr("Saved query \"SelectQuery\" cannot run: it reads \"Table3\", "
                                   "which is neither a table nor a saved query of the database")));
    // The crosstab query also fails, but with a message about its aggregate.
    EXPECT_EQ(Export(database, "SELECT * FROM CrosstabQuery", "c.tsv", ""), 1);
    EXPECT_THAT(LogLines(Dir / "q.log"),
                Contains(HasSubstr("Saved query \"CrosstabQuery\" cannot run: it uses the "
                                   "aggregate avg() where none may stand")));
    // The union query still exports, given values for all its column parameters, including those
    // naming Table3.
    EXPECT_EQ(Export(database, "SELECT * FROM UnionQuery", "u.tsv",
                     "Table1.col1=foo\r\nTable1.col2=x\r\nTable2.col1=a\r\nTable2.col2=b\r\n"
                     "Table3.col1=c\r\nTable3.col2=d\r\nTable3.col3=zzz\r\n"),
              0);
    EXPECT_THAT(SortedLines("u.tsv"), ElementsAreArray({"a\tb", "c\td", "foo\tx"}));
}

} // namespace
} // namespace tabulex::test
