/*
 * Checks the text that TranslateAccessSql produces, without running it on a database. Tables of
 * Access input and expected SQLite output feed one parameterised test that compares the strings
 * exactly, so quoting, spacing and the ExprNNNN names all count. A second table pairs bad input
 * with the exact error message it must raise, and one test bounds how deeply a statement may nest.
 * Translation here gets no context, which is why a crosstab cannot find its columns.
 */
#include "db/accesssql/AccessSql.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace tabulex {
namespace {

struct TCase {
    const char* Access;
    const char* Sqlite;
};

class AccessSqlTranslateTest : public ::testing::TestWithParam<TCase> {};

TEST_P(AccessSqlTranslateTest, Translates) {
    EXPECT_EQ(TranslateAccessSql(GetParam().Access), GetParam().Sqlite);
}

// Brackets, backticks and bare names all become double-quoted SQLite names with inner double
// quotes doubled. Nothing inside brackets is read as SQL, so semicolons, comment marks,
// apostrophes and # stay part of the name. Two double quotes in brackets become four plus the
// surrounding pair, six in all. The ! qualifier becomes a dot, an alias written without AS gets
// one, and words SQLite reserves, such as limit and glob, are quoted like any other name.
const TCase kNames[] = {
    {"SELECT [First Name] FROM [Order Details]", R"(SELECT "First Name" FROM "Order Details")"},
    {"SELECT [a\"b] FROM [x; DROP TABLE y; --]", R"(SELECT "a""b" FROM "x; DROP TABLE y; --")"},
    {"SELECT [it's], [/* c */], [#1/1/2000#] FROM T",
     R"(SELECT "it's", "/* c */", "#1/1/2000#" FROM "T")"},
    {"SELECT [\"\"] FROM [\"]", R"(SELECT """""" FROM """")"},
    {"SELECT T.*, U!Name, [T].[x y] FROM T, U",
     R"(SELECT "T".*, "U"."Name", "T"."x y" FROM "T", "U")"},
    {"SELECT x AS [my col], y AS z, w v FROM [T] AS [my alias]",
     R"(SELECT "x" AS "my col", "y" AS "z", "w" AS "v" FROM "T" AS "my alias")"},
    {"SELECT `back tick` FROM T", R"(SELECT "back tick" FROM "T")"},
    {"SELECT limit, glob FROM T", R"(SELECT "limit", "glob" FROM "T")"},
};
INSTANTIATE_TEST_SUITE_P(Names, AccessSqlTranslateTest, ::testing::ValuesIn(kNames));

// Single-quoted text passes through unchanged. Double-quoted text is rewritten in single quotes,
// with "" becoming one double quote and each apostrophe doubled, and comment marks inside text
// stay text. Date literals in every shown form become 'YYYY-MM-DD HH:MM:SS' text, read month
// first. Two-digit years give 1995 for 95 and 2029 for 29, and a time alone is dated 1899-12-30.
// True and Yes become -1, and False and No become 0. Unnamed columns get AS "Expr1000", "Expr1001"
// and so on in order.
const TCase kLiterals[] = {
    {"SELECT 'O''Brien', \"He said \"\"x\"\"\", \"it's\" FROM T",
     R"(SELECT 'O''Brien' AS "Expr1000", 'He said "x"' AS "Expr1001", 'it''s' AS "Expr1002" FROM "T")"},
    {"SELECT * FROM T WHERE a = '--' AND b = '/*'",
     R"(SELECT * FROM "T" WHERE "a" = '--' AND "b" = '/*')"},
    {"SELECT * FROM T WHERE d > #1/31/1995#",
     R"(SELECT * FROM "T" WHERE "d" > '1995-01-31 00:00:00')"},
    {"SELECT * FROM T WHERE d = #1995-01-31#",
     R"(SELECT * FROM "T" WHERE "d" = '1995-01-31 00:00:00')"},
    {"SELECT * FROM T WHERE d = #31-Jan-1995 10:30 PM#",
     R"(SELECT * FROM "T" WHERE "d" = '1995-01-31 22:30:00')"},
    {"SELECT * FROM T WHERE d = #January 31, 1995 12:05:09 AM#",
     R"(SELECT * FROM "T" WHERE "d" = '1995-01-31 00:05:09')"},
    {"SELECT * FROM T WHERE d = #1/31/95# OR d = #1/31/29#",
     R"(SELECT * FROM "T" WHERE "d" = '1995-01-31 00:00:00' OR "d" = '2029-01-31 00:00:00')"},
    // Access reads an impossible month/day pair the other way round.
    {"SELECT * FROM T WHERE d = #13/1/2020#",
     R"(SELECT * FROM "T" WHERE "d" = '2020-01-13 00:00:00')"},
    {"SELECT * FROM T WHERE t = #10:30#", R"(SELECT * FROM "T" WHERE "t" = '1899-12-30 10:30:00')"},
    {"SELECT True, False, Yes, No FROM T",
     R"(SELECT -1 AS "Expr1000", 0 AS "Expr1001", -1 AS "Expr1002", 0 AS "Expr1003" FROM "T")"},
    {"SELECT 1.5, .5, 1e3, 2E-2 FROM T",
     R"(SELECT 1.5 AS "Expr1000", .5 AS "Expr1001", 1e3 AS "Expr1002", 2E-2 AS "Expr1003" FROM "T")"},
    {"SELECT Null FROM T", R"(SELECT NULL AS "Expr1000" FROM "T")"},
};
INSTANTIATE_TEST_SUITE_P(Literals, AccessSqlTranslateTest, ::testing::ValuesIn(kLiterals));

const TCase kOperators[] = {
    {"SELECT a & b & \"x\" FROM T",
     R"(SELECT access_concat("a", "b", 'x') AS "Expr1000" FROM "T")"},
    // & binds more loosely than + in Access, but || binds tighter than + in SQLite.
    {"SELECT a & b + 1 FROM T",
     R"(SELECT access_concat("a", access_add("b", 1)) AS "Expr1000" FROM "T")"},
    {"SELECT a Mod 3, a \\ 2, a ^ 2, -2 ^ 2, a / b, a * b FROM T",
     R"(SELECT access_mod("a", 3) AS "Expr1000", access_intdiv("a", 2) AS "Expr1001", )"
     R"(access_pow("a", 2) AS "Expr1002", -access_pow(2, 2) AS "Expr1003", )"
     R"(CAST("a" AS REAL) / "b" AS "Expr1004", "a" * "b" AS "Expr1005" FROM "T")"},
    {"SELECT (a + b) * c, a - (b - c), 1 + 2 * 3, 1 - -1, - -a FROM T",
     R"(SELECT (access_add("a", "b")) * "c" AS "Expr1000", access_sub("a", (access_sub("b", "c"))) AS "Expr1001", )"
     R"(access_add(1, 2 * 3) AS "Expr1002", 1 - -1 AS "Expr1003", -(-"a") AS "Expr1004" FROM "T")"},
    {"SELECT * FROM T WHERE x <> 1 AND y Is Null AND z Is Not Null AND Not w",
     R"(SELECT * FROM "T" WHERE "x" <> 1 AND "y" IS NULL AND "z" IS NOT NULL AND NOT "w")"},
    {"SELECT * FROM T WHERE Flag = True OR Flag = No",
     R"(SELECT * FROM "T" WHERE "Flag" = -1 OR "Flag" = 0)"},
    {"SELECT * FROM T WHERE (a Or b) And c", R"(SELECT * FROM "T" WHERE ("a" OR "b") AND "c")"},
    {"SELECT * FROM T WHERE Not (a = 1 Or b = 2)",
     R"(SELECT * FROM "T" WHERE NOT ("a" = 1 OR "b" = 2))"},
    // Comparisons give -1/0 in Access, 1/0 in SQLite.
    {"SELECT (a > b) AS Cmp, a = b = c FROM T",
     R"(SELECT -("a" > "b") AS "Cmp", -(-("a" = "b") = "c") AS "Expr1000" FROM "T")"},
    {"SELECT * FROM T WHERE x Between 10 And 1 AND y Not Between a And b",
     R"(SELECT * FROM "T" WHERE "x" BETWEEN 1 AND 10 AND "y" NOT BETWEEN min("a", "b") AND max("a", "b"))"},
    {"SELECT * FROM T WHERE d Between #1/1/2000# And #12/31/2000#",
     R"(SELECT * FROM "T" WHERE "d" BETWEEN '2000-01-01 00:00:00' AND '2000-12-31 00:00:00')"},
    {"SELECT * FROM T WHERE z In (1, 2, 'x') AND v Not In (SELECT id FROM U)",
     R"(SELECT * FROM "T" WHERE "z" IN (1, 2, 'x') AND "v" NOT IN (SELECT "id" FROM "U"))"},
    {"SELECT * FROM T WHERE Name Like \"A*\" AND Code Not Like '[!0-9]?#'",
     R"(SELECT * FROM "T" WHERE access_like("Name", 'A*') AND NOT access_like("Code", '[!0-9]?#'))"},
    {"SELECT Name Like 'a*' AS IsA FROM T",
     R"(SELECT -(access_like("Name", 'a*')) AS "IsA" FROM "T")"},
    {"SELECT * FROM T WHERE a Xor b", R"(SELECT * FROM "T" WHERE ("a" <> 0) <> ("b" <> 0))"},
    {"SELECT * FROM T WHERE a != 1", R"(SELECT * FROM "T" WHERE "a" <> 1)"},
};
INSTANTIATE_TEST_SUITE_P(Operators, AccessSqlTranslateTest, ::testing::ValuesIn(kOperators));

// IIf and Switch become CASE, and Switch gets no ELSE, so a row that matches nothing gives Null.
// Choose becomes a CASE on its rounded index. Nz with one argument turns its value to text through
// access_cstr and gives empty text for Null; with two arguments it is ifnull. Function names match
// in any case and with a $ suffix. count stays SQLite's own, while the other functions shown map
// to access_ functions. A bracketed [Date] or [Year] is a column, not a call.
const TCase kFunctions[] = {
    {"SELECT IIf(Qty > 10, \"big\", \"small\"), Nz(Price), Nz(Price, 0) FROM T",
     R"(SELECT CASE WHEN "Qty" > 10 THEN 'big' ELSE 'small' END AS "Expr1000", )"
     R"(ifnull(access_cstr("Price"), '') AS "Expr1001", ifnull("Price", 0) AS "Expr1002" )"
     R"(FROM "T")"},
    {"SELECT Switch(a = 1, 'one', a = 2, 'two'), Choose(2, 'a', 'b'), IsNull(x) FROM T",
     R"(SELECT CASE WHEN "a" = 1 THEN 'one' WHEN "a" = 2 THEN 'two' END AS "Expr1000", )"
     R"(CASE access_round(2) WHEN 1 THEN 'a' WHEN 2 THEN 'b' END AS "Expr1001", )"
     R"(-("x" IS NULL) AS "Expr1002" FROM "T")"},
    {"SELECT Left$([Name], 3), mid(Name, 2), UCASE(a), Format(d, \"yyyy-mm-dd\") FROM T",
     R"(SELECT access_left("Name", 3) AS "Expr1000", access_mid("Name", 2) AS "Expr1001", )"
     R"(access_ucase("a") AS "Expr1002", access_format("d", 'yyyy-mm-dd') AS "Expr1003" FROM "T")"},
    {"SELECT DateAdd(\"m\", 1, d), DateDiff('d', a, b), Now(), Date() FROM T",
     R"(SELECT access_dateadd('m', 1, "d") AS "Expr1000", access_datediff('d', "a", "b") AS "Expr1001", )"
     R"(access_now() AS "Expr1002", access_date() AS "Expr1003" FROM "T")"},
    {"SELECT Count(*), Count(x), First(a), Last(b), StDev(c) FROM T",
     R"(SELECT count(*) AS "Expr1000", count("x") AS "Expr1001", access_first("a") AS "Expr1002", )"
     R"(access_last("b") AS "Expr1003", access_stdev("c") AS "Expr1004" FROM "T")"},
    {"SELECT [Date], [Year] FROM T", R"(SELECT "Date", "Year" FROM "T")"},
};
INSTANTIATE_TEST_SUITE_P(Functions, AccessSqlTranslateTest, ::testing::ValuesIn(kFunctions));

// TOP n on its own becomes LIMIT n, and of two TOPs the last wins. With ORDER BY and no DISTINCT,
// the limit is a subquery counting rows whose rank() over the same order is at most n, so ties
// with the nth row are kept. PERCENT passes the row count of the same FROM and WHERE to
// access_top_percent. DISTINCTROW is dropped for one table and becomes DISTINCT on a join.
// Left-nested join parentheses are removed, right-nested ones kept, and OUTER is dropped. Each
// subquery and statement numbers its Expr names from Expr1000.
const TCase kStatements[] = {
    {"SELECT TOP 5 * FROM [Order Details]", R"(SELECT * FROM "Order Details" LIMIT 5)"},
    {"select top 10 top 5 * from T", R"(SELECT * FROM "T" LIMIT 5)"},
    {"SELECT DISTINCT TOP 2 a FROM T ORDER BY a",
     R"(SELECT DISTINCT "a" FROM "T" ORDER BY "a" LIMIT 2)"},
    {"SELECT TOP 3 Name FROM T ORDER BY Score DESC",
     R"(SELECT "Name" FROM "T" ORDER BY "Score" DESC LIMIT (SELECT count(*) FROM )"
     R"((SELECT rank() OVER (ORDER BY "Score" DESC) AS "tabulex_rank" FROM "T") )"
     R"(WHERE "tabulex_rank" <= 3))"},
    {"SELECT TOP 10 PERCENT Name FROM T WHERE x > 1 ORDER BY Score",
     R"(SELECT "Name" FROM "T" WHERE "x" > 1 ORDER BY "Score" LIMIT (SELECT )"
     R"(access_top_percent(count(*), 10) FROM (SELECT "Name" FROM "T" WHERE "x" > 1)))"},
    {"SELECT DISTINCTROW Name FROM T", R"(SELECT "Name" FROM "T")"},
    {"SELECT DISTINCTROW A.Name FROM A INNER JOIN B ON A.id = B.aid",
     R"(SELECT DISTINCT "A"."Name" FROM "A" INNER JOIN "B" ON "A"."id" = "B"."aid")"},
    {"SELECT * FROM (A INNER JOIN B ON A.id = B.aid) INNER JOIN C ON B.id = C.bid",
     R"(SELECT * FROM "A" INNER JOIN "B" ON "A"."id" = "B"."aid" INNER JOIN "C" ON "B"."id" = "C"."bid")"},
    {"SELECT * FROM ((A INNER JOIN B ON A.id = B.aid) LEFT JOIN C ON B.id = C.bid) "
     "RIGHT JOIN D ON C.id = D.cid",
     R"(SELECT * FROM "A" INNER JOIN "B" ON "A"."id" = "B"."aid" LEFT JOIN "C" ON "B"."id" = "C"."bid" )"
     R"(RIGHT JOIN "D" ON "C"."id" = "D"."cid")"},
    {"SELECT * FROM A LEFT JOIN (B INNER JOIN C ON B.id = C.bid) ON A.id = B.aid",
     R"(SELECT * FROM "A" LEFT JOIN ("B" INNER JOIN "C" ON "B"."id" = "C"."bid") ON "A"."id" = "B"."aid")"},
    {"SELECT * FROM A RIGHT OUTER JOIN B ON (A.id = B.aid AND A.x = B.x)",
     R"(SELECT * FROM "A" RIGHT JOIN "B" ON ("A"."id" = "B"."aid" AND "A"."x" = "B"."x"))"},
    {"SELECT Dept, Count(*) AS N FROM Emp GROUP BY Dept HAVING Count(*) > 2 ORDER BY Dept DESC",
     R"(SELECT "Dept", count(*) AS "N" FROM "Emp" GROUP BY "Dept" HAVING count(*) > 2 ORDER BY "Dept" DESC)"},
    {"SELECT a FROM T UNION SELECT b FROM U ORDER BY T.a",
     R"(SELECT "a" FROM "T" UNION SELECT "b" FROM "U" ORDER BY "a")"},
    {"SELECT a FROM T UNION ALL SELECT TOP 2 b FROM U",
     R"(SELECT "a" FROM "T" UNION ALL SELECT * FROM (SELECT "b" FROM "U" LIMIT 2))"},
    {"(SELECT a FROM T) UNION (SELECT b FROM U)",
     R"(SELECT * FROM (SELECT "a" FROM "T") UNION SELECT * FROM (SELECT "b" FROM "U"))"},
    {"SELECT * FROM (SELECT a, b FROM T) AS X WHERE X.a IN (SELECT a FROM U WHERE U.b = X.b)",
     R"(SELECT * FROM (SELECT "a", "b" FROM "T") AS "X" WHERE "X"."a" IN (SELECT "a" FROM "U" WHERE "U"."b" = "X"."b"))"},
    {"SELECT * FROM T WHERE EXISTS (SELECT * FROM U WHERE U.id = T.id)",
     R"(SELECT * FROM "T" WHERE EXISTS (SELECT * FROM "U" WHERE "U"."id" = "T"."id"))"},
    {"SELECT a, (SELECT Max(b) FROM U) FROM T",
     R"(SELECT "a", (SELECT max("b") AS "Expr1000" FROM "U") AS "Expr1000" FROM "T")"},
    {"SELECT a FROM T WITH OWNERACCESS OPTION;", R"(SELECT "a" FROM "T")"},
    {"SELECT a FROM T -- note\n WHERE /* x */ b = 1", R"(SELECT "a" FROM "T" WHERE "b" = 1)"},
    {"SELECT 1; SELECT 2;", "SELECT 1 AS \"Expr1000\";\nSELECT 2 AS \"Expr1000\""},
    {"select count(1) from (select top 10 * from T order by a) a",
     R"(SELECT count(1) AS "Expr1000" FROM (SELECT * FROM "T" ORDER BY "a" LIMIT (SELECT count(*) )"
     R"(FROM (SELECT rank() OVER (ORDER BY "a") AS "tabulex_rank" FROM "T") WHERE "tabulex_rank" <= 10)) AS "a")"},
};
INSTANTIATE_TEST_SUITE_P(Statements, AccessSqlTranslateTest, ::testing::ValuesIn(kStatements));

// Pairs an input that must fail with the exact text of its error.
struct TFailure {
    const char* Access;
    const char* Message;
};

class AccessSqlRejectTest : public ::testing::TestWithParam<TFailure> {};

TEST(AccessSqlNestingTest, DeepNestingFailsCleanly) {
    // Ninety levels of parentheses translate unchanged, so the depth limit lies above that.
    const std::string depth = std::string(90, '(') + "1" + std::string(90, ')');
    EXPECT_EQ(TranslateAccessSql("SELECT " + depth + " AS x"), "SELECT " + depth + " AS \"x\"");
    std::string nots, minuses;
    for (int i = 0; i < 20000; ++i) {
        nots += "NOT ";
        minuses += "- ";
    }
    // Twenty thousand levels of parentheses, unary minus, FROM parentheses or NOT must each fail
    // with the single nesting message. These inputs also lack their closing parts, yet the nesting
    // error is expected, not a parse error about the end.
    for (const std::string& hostile :
         {"SELECT " + std::string(20000, '(') + "1", "SELECT " + minuses + "1",
          "SELECT 1 FROM " + std::string(20000, '('), "SELECT * FROM T WHERE " + nots + "a"}) {
        try {
            TranslateAccessSql(hostile);
            // Only the first 40 characters are printed, to keep the failure message short.
            FAIL() << hostile.substr(0, 40);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Access SQL: the statement is nested too deeply");
        }
    }
}

TEST_P(AccessSqlRejectTest, FailsWithMessageNamingTheConstruct) {
    try {
        TranslateAccessSql(GetParam().Access);
        FAIL() << "no error for " << GetParam().Access;
    } catch (const std::runtime_error& e) {
        // The message must match in full, not just contain the name of the construct.
        EXPECT_STREQ(e.what(), GetParam().Message);
    }
}

// Each writing statement, in any letter case and even after a SELECT in the same text, fails with
// the read-only message naming its verb, and SELECT ... INTO is named as make-table. Positions
// count characters from 1: in SELECT Foo(1) the name starts at 8, and position 22 in SELECT a FROM
// T WHERE is just past the 21-character end. A crosstab fails here because translation has no
// context to reach the database.
const TFailure kFailures[] = {
    {"INSERT INTO T VALUES (1)",
     "The Access database is opened read-only: INSERT statements cannot be run"},
    {"update T set a = 1",
     "The Access database is opened read-only: UPDATE statements cannot be run"},
    {"DELETE * FROM T", "The Access database is opened read-only: DELETE statements cannot be run"},
    {"CREATE TABLE X (a int)",
     "The Access database is opened read-only: CREATE statements cannot be run"},
    {"DROP TABLE X", "The Access database is opened read-only: DROP statements cannot be run"},
    {"ALTER TABLE X ADD COLUMN y int",
     "The Access database is opened read-only: ALTER statements cannot be run"},
    {"SELECT a INTO NewT FROM T", "The Access database is opened read-only: SELECT ... INTO "
                                  "(make-table) statements cannot be run"},
    {"SELECT 1; DELETE FROM T",
     "The Access database is opened read-only: DELETE statements cannot be run"},
    {"TRANSFORM Count(*) SELECT a FROM T GROUP BY a PIVOT b",
     "Access SQL: a crosstab (TRANSFORM ... PIVOT) query needs its database to find its "
     "columns"},
    {"EXECUTE q1",
     "Access SQL: EXECUTE statements are not supported; only SELECT queries can be run"},
    {"SELECT * FROM T IN 'c:\\other.mdb'",
     "Access SQL: tables of another database (IN '...') are not supported"},
    {"SELECT Foo(1) FROM T",
     "Access SQL: unknown function 'Foo' at position 8 (functions written in VBA modules cannot be "
     "run)"},
    {"SELECT Left(x) FROM T", "Access SQL: Left takes 2 arguments, not 1"},
    {"SELECT Switch(a, 1, b) FROM T", "Access SQL: Switch takes pairs of conditions and values"},
    {"SELECT * FROM T WHERE d = #2/30/2020#",
     "Access SQL: invalid date #2/30/2020# at position 27"},
    {"SELECT 'open FROM T", "Access SQL: unterminated string at position 8"},
    {"SELECT [open FROM T", "Access SQL: unterminated name at position 8"},
    {"SELECT #1/1/2000 FROM T", "Access SQL: unterminated date literal at position 8"},
    {"SELECT a FROM T /* open", "Access SQL: unterminated comment at position 17"},
    {"SELECT [] FROM T", "Access SQL: empty name []"},
    {"SELECT a FROM T WHERE",
     "Access SQL: expected an expression but found the end of the statement "
     "at position 22"},
    {"SELECT a b c FROM T", "Access SQL: expected the end of the statement but found 'c' at "
                            "position 12"},
    {"SELECT TOP 2.5 a FROM T", "Access SQL: TOP needs a whole number, not 2.5"},
    {"SELECT a FROM T WHERE a IN (SELECT TOP 5 PERCENT b FROM U)",
     "Access SQL: TOP 5 PERCENT is not supported inside IN, EXISTS or a subquery in an "
     "expression"},
    {"   ;  ", "Access SQL: the statement is empty"},
};
INSTANTIATE_TEST_SUITE_P(Rejected, AccessSqlRejectTest, ::testing::ValuesIn(kFailures));

} // namespace
} // namespace tabulex
