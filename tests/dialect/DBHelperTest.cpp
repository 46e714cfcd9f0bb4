/*
 * Checks the dialect helpers that NewDBHelper creates from a database type name: how each quotes
 * identifiers and escapes text, the fixed facts each reports, and the upsert statements each
 * writes. Most cases compare exact strings. Two tests run the generated SQL in an in-memory SQLite
 * database to show the quoting and upsert text work there. The last tests cover type-name
 * normalisation, the registered dialect list, and the errors for unknown types and unsupported
 * upserts.
 */
#include "dialect/DBHelper.h"

#include "dialect/Dialects.h"

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tabulex {
namespace {

// One QuoteName case: the dialect name, the raw identifier and the exact quoted text.
struct TQuoteCase {
    const char* Type;
    const char* Name;
    const char* Expected;
};

class QuoteNameTest : public ::testing::TestWithParam<TQuoteCase> {};

// The streamed type and name tell which case failed.
TEST_P(QuoteNameTest, GivesTheDialectText) {
    const TQuoteCase& c = GetParam();
    EXPECT_EQ(NewDBHelper(c.Type)->QuoteName(c.Name), c.Expected) << c.Type << " " << c.Name;
}

// Cases fall in three groups: plain names, names already quoted, and names holding the closing
// quote character. In the last group, each closing quote is doubled so the text cannot end the
// identifier early. For "[x]; drop..." in MsSql the whole input is wrapped, giving "[[x]]; drop
// table t; --[]".
INSTANTIATE_TEST_SUITE_P(
    AllDialects, QuoteNameTest,
    ::testing::Values(
        // Ordinary names: exactly the dialect's quotes around them, blanks included.
        TQuoteCase{"Access", "Orders", "[Orders]"},
        TQuoteCase{"Access", "Order Details", "[Order Details]"},
        TQuoteCase{"MsSql", "Orders", "[Orders]"}, TQuoteCase{"Sqlite", "Orders", "[Orders]"},
        TQuoteCase{"DBF", "Orders", "[Orders]"}, TQuoteCase{"Mysql", "Orders", "`Orders`"},
        TQuoteCase{"Oracle", "Orders", "\"Orders\""},
        TQuoteCase{"Postgres", "Orders", "\"Orders\""}, TQuoteCase{"DB2", "Orders", "\"Orders\""},
        // Names that already hold their quotes stay as they are.
        TQuoteCase{"Access", "[Orders]", "[Orders]"},
        TQuoteCase{"MsSql", "[dbo].[Orders]", "[dbo].[Orders]"},
        TQuoteCase{"MsSql", "dbo.[Orders]", "dbo.[Orders]"},
        TQuoteCase{"Mysql", "`Orders`", "`Orders`"},
        TQuoteCase{"Postgres", "\"public\".\"Orders\"", "\"public\".\"Orders\""},
        TQuoteCase{"Oracle", "\"A\"\"B\"", "\"A\"\"B\""},
        // Hostile names: the closing quote inside is doubled and the name stays one name.
        TQuoteCase{"Access", "x]; drop table t; --", "[x]]; drop table t; --]"},
        TQuoteCase{"MsSql", "[x]; drop table t; --[", "[[x]]; drop table t; --[]"},
        TQuoteCase{"MsSql", "[a] union select 1 --", "[[a]] union select 1 --]"},
        TQuoteCase{"DBF", "a]b", "[a]]b]"},
        TQuoteCase{"Mysql", "x`; drop table t; --", "`x``; drop table t; --`"},
        TQuoteCase{"Mysql", "`x`; drop table t; --", "```x``; drop table t; --`"},
        TQuoteCase{"Oracle", "x\"; drop table t; --", "\"x\"\"; drop table t; --\""},
        TQuoteCase{"Postgres", "\"x\"; drop table t; --", "\"\"\"x\"\"; drop table t; --\""},
        TQuoteCase{"DB2", "a\"b", "\"a\"\"b\""},
        // SQLite cannot escape "]" inside brackets: such a name goes between double quotes.
        TQuoteCase{"Sqlite", "x]; drop table t; --", "\"x]; drop table t; --\""},
        TQuoteCase{"Sqlite", "[a]]b]", "\"[a]]b]\""}, TQuoteCase{"Sqlite", "a[b", "[a[b]"}));

// For each hostile name, a column named with QuoteName must carry exactly that name, and the table
// keep must survive.
TEST(DBHelperTest, QuotedNamesOfHostileTextsStayOneIdentifierInSqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    auto helper = NewDBHelper("Sqlite");
    for (const std::string name :
         {"x]; drop table keep; --", "a\"b", "[a]]b]", "plain", "we[ird", "\"q\""}) {
        // keep is recreated every pass because the end of the loop drops it; probe from the
        // previous pass is removed so the create below can succeed.
        sqlite3_exec(db, "create table keep(v); drop table if exists probe;", nullptr, nullptr,
                     nullptr);
        // The quoted name is the only column of probe, so table_info holds one row.
        const std::string create = "create table probe (" + helper->QuoteName(name) + ")";
        ASSERT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << name;
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "select name from pragma_table_info('probe')", -1, &stmt,
                                     nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // If quoting ended the identifier early, the name read back would be shorter, or the
        // create would fail.
        EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), name)
            << "the column carries the whole name";
        sqlite3_finalize(stmt);
        // A name whose text ran its drop statement would make this select fail.
        EXPECT_EQ(sqlite3_exec(db, "select * from keep", nullptr, nullptr, nullptr), SQLITE_OK);
        // keep is dropped so the create at the top of the next pass does not fail.
        sqlite3_exec(db, "drop table keep;", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// Each dialect doubles apostrophes, and Oracle doubles each one again. Postgres leaves backslashes
// alone, while MySQL doubles them too.
TEST(DBHelperTest, EscapeString) {
    EXPECT_EQ(NewDBHelper("Access")->EscapeString("O'Brien"), "O''Brien");
    EXPECT_EQ(NewDBHelper("Oracle")->EscapeString("a''b"), "a''''b");
    EXPECT_EQ(NewDBHelper("Postgres")->EscapeString("back\\slash"), "back\\slash");
    // MySQL: the backslash is doubled; the apostrophe is doubled, which ends no string in
    // any server mode.
    EXPECT_EQ(NewDBHelper("Mysql")->EscapeString("a\\'b"), "a\\\\''b");
    EXPECT_EQ(NewDBHelper("Mysql")->EscapeString("\\'); drop table t; --"),
              "\\\\''); drop table t; --");
}

TEST(DBHelperTest, ACarriageReturnSurvivesTheCommandLineClientsThatDropItAtALineEnd) {
    // MySQL writes a carriage return as backslash-r, and a literal backslash-r becomes
    // doubled-backslash-r, so the two stay distinct.
    EXPECT_EQ(NewDBHelper("Mysql")->EscapeString("a\r\nb\\r"), "a\\r\nb\\\\r");
    // SQLite cuts the literal at each CR, puts char(13) between the pieces with ||, and wraps the
    // whole in parentheses. A trailing CR leaves an empty '' piece.
    EXPECT_EQ(NewDBHelper("Sqlite")->TextLiteral("a\r\nb'\r"),
              "('a'||char(13)||'\nb'''||char(13)||'')");
    // With no CR, the literal is a plain quoted string, LF included.
    EXPECT_EQ(NewDBHelper("Sqlite")->TextLiteral("a\nb"), "'a\nb'");
    EXPECT_EQ(NewDBHelper("Postgres")->TextLiteral("a\r\nb"), "'a\r\nb'");
}

TEST(DBHelperTest, QualifiedNameAndJoinedNames) {
    auto mssql = NewDBHelper("MsSql");
    // Blanks around schema and table are trimmed, and an empty schema leaves just the quoted
    // table.
    EXPECT_EQ(mssql->QualifiedName("  ", " Orders "), "[Orders]");
    EXPECT_EQ(mssql->QualifiedName(" dbo ", "Orders"), "[dbo].[Orders]");
    EXPECT_EQ(NewDBHelper("Postgres")->QualifiedName("public", "t"), "\"public\".\"t\"");
    // Names are joined with commas and no spaces; an empty list gives an empty string.
    EXPECT_EQ(NewDBHelper("Mysql")->JoinQuotedNames({"a", "b c", "d"}), "`a`,`b c`,`d`");
    EXPECT_EQ(mssql->JoinQuotedNames({}), "");
}

TEST(DBHelperTest, TopRows) {
    auto access = NewDBHelper("Access");
    // Access puts "top n" after the opening select.
    EXPECT_EQ(access->TopRows("select * from [Orders]", 10), "select top 10 * from [Orders]");
    EXPECT_EQ(access->TopRows("SELECT * from t", 5), "select top 5");
    EXPECT_EQ(access->TopRows("with x as (select 1) select * from x", 3),
              "select top 3 1) select * from x");
    // Every other dialect returns the query unchanged.
    for (const char* type : {"MsSql", "Mysql", "Oracle", "Postgres", "Sqlite", "DBF", "DB2"})
        EXPECT_EQ(NewDBHelper(type)->TopRows("select * from t", 10), "select * from t") << type;
}

// Per dialect: whether it converts strings to dates, its function for ftDateTime, its BLOB and
// CLOB type names, and its current-date word.
struct TDialectFacts {
    const char* Type;
    bool Converts;
    const char* DateFunction; // for ftDateTime
    const char* Blob;
    const char* Clob;
    const char* Now;
};

TEST(DBHelperTest, DialectValues) {
    const TDialectFacts facts[] = {
        {"Access", false, "", "OLE Object", "Memo", ""},
        {"MsSql", false, "", "IMAGE, VARBINARY(MAX)", "[N]TEXT, [N]VARCHAR(MAX)", ""},
        {"Mysql", true, "str_to_date", "BLOB", "TEXT", ""},
        {"Oracle", true, "to_date", "BLOB", "CLOB", "sysdate"},
        {"Postgres", true, "to_timestamp", "BYTEA", "TEXT", ""},
        {"Sqlite", false, "", "BLOB", "CLOB", ""},
        {"DBF", false, "", "General", "Memo", ""},
        {"DB2", true, "TIMESTAMP_FORMAT", "BLOB", "CLOB", ""},
    };
    // Beyond the table, every dialect reports transactions on, a commit interval of 1000, an empty
    // test query and record counts allowed.
    for (const TDialectFacts& f : facts) {
        auto h = NewDBHelper(f.Type);
        EXPECT_EQ(h->ConvertsStringToDate(), f.Converts) << f.Type;
        EXPECT_EQ(h->GetStringToDateFunction(ftDateTime), f.DateFunction) << f.Type;
        EXPECT_EQ(h->BlobTypeName(), f.Blob) << f.Type;
        EXPECT_EQ(h->ClobTypeName(), f.Clob) << f.Type;
        EXPECT_EQ(h->CurrentDateWord(), f.Now) << f.Type;
        EXPECT_EQ(h->ClassName(), "T" + std::string(f.Type) + "DBHelper");
        EXPECT_EQ(h->DBType(), f.Type);
        EXPECT_TRUE(h->UsesTransactions());
        EXPECT_EQ(h->CommitInterval(), 1000);
        EXPECT_EQ(h->TestQuery(), "");
        EXPECT_TRUE(h->CanUseRecordCount("select 1"));
    }
    // Oracle picks its function by field type, and a non-date type gets an empty name.
    auto oracle = NewDBHelper("Oracle");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftDate), "to_date");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftTime), "to_date");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftTimeStamp), "to_timestamp");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftTimeStampOffset), "to_timestamp_tz");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftString), "");
}

TEST(DBHelperTest, ValueExpressions) {
    // MsSql wraps the parameter, with a colon added, in convert(type, ...).
    EXPECT_EQ(NewDBHelper("MsSql")->ValueExpression("P1", "datetime"), "convert(datetime,:P1)");
    EXPECT_EQ(NewDBHelper("MsSql")->LargeObjectValueExpression("P1", "image"),
              "convert(image,:P1)");
    EXPECT_EQ(NewDBHelper("Oracle")->ValueExpression("P1", "DATE"), ":P1");
    // Format arguments are ignored here; only the quoted column comes back.
    EXPECT_EQ(NewDBHelper("Access")->FormattedDateColumn("d", "yyyy"), "[d]");
    EXPECT_EQ(NewDBHelper("Mysql")->FormattedNumberColumn("n", "0.00"), "`n`");
}

// A dialect that converts strings to dates but names no function must say so.
class TNamelessDateHelper : public TDBHelper {
public:
    // Overrides only ConvertsStringToDate, so GetStringToDateFunction falls to the base, which
    // must throw with this class name.
    std::string_view ClassName() const override { return "TNamelessDateHelper"; }
    bool ConvertsStringToDate() const override { return true; }
};

TEST(DBHelperTest, MissingStringToDateFunctionIsReported) {
    TNamelessDateHelper helper;
    try {
        helper.GetStringToDateFunction(ftDate);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Class: TNamelessDateHelper Should implement GetStringToDateFunction");
    }
}

// Shared upsert inputs: Values are given in the same order as Fields.
const std::vector<std::string> Fields = {"ID", "NAME", "CITY"};
const std::vector<std::string> Values = {":ID", ":NAME", ":CITY"};

TEST(DBHelperTest, UpsertStatements) {
    // MsSql tests for the key, then inserts or updates; its update sets every field, the key
    // included.
    EXPECT_EQ(NewDBHelper("MsSql")->UpsertStatement("dbo", "T", Values, Fields, "ID"),
              "if not exists (select 1 from [dbo].[T] where [ID]=:ID)\r\n"
              "\tinsert into [dbo].[T] ([ID],[NAME],[CITY]) values (:ID,:NAME,:CITY)\r\n"
              "else\r\n"
              "\tupdate [dbo].[T] set [ID]=:ID,[NAME]=:NAME,[CITY]=:CITY where [ID]=:ID");
    // MySQL leaves the key out of ON DUPLICATE KEY UPDATE, and an empty schema gives no prefix.
    EXPECT_EQ(NewDBHelper("Mysql")->UpsertStatement("", "T", Values, Fields, "ID"),
              "INSERT INTO `T` (`ID`,`NAME`,`CITY`)\r\n"
              "VALUES (:ID,:NAME,:CITY)\r\n"
              "ON DUPLICATE KEY UPDATE `NAME`=:NAME,`CITY`=:CITY");
    EXPECT_EQ(NewDBHelper("Oracle")->UpsertStatement("S", "T", Values, Fields, "ID"),
              "MERGE INTO \"S\".\"T\" USING dual ON (\"ID\"=:ID)\r\n"
              "WHEN MATCHED THEN UPDATE SET \"NAME\"=:NAME,\"CITY\"=:CITY\r\n"
              "WHEN NOT MATCHED THEN INSERT (\"ID\",\"NAME\",\"CITY\")\r\n"
              "VALUES (:ID,:NAME,:CITY)");
    // With CITY as key, CITY moves into ON and out of UPDATE SET, while INSERT still lists all
    // three.
    EXPECT_EQ(NewDBHelper("Oracle")->UpsertStatement("", "T", Values, Fields, "CITY"),
              "MERGE INTO \"T\" USING dual ON (\"CITY\"=:CITY)\r\n"
              "WHEN MATCHED THEN UPDATE SET \"ID\"=:ID,\"NAME\"=:NAME\r\n"
              "WHEN NOT MATCHED THEN INSERT (\"ID\",\"NAME\",\"CITY\")\r\n"
              "VALUES (:ID,:NAME,:CITY)");
    // Postgres updates first in a CTE and inserts only when that update returned no row.
    EXPECT_EQ(NewDBHelper("Postgres")->UpsertStatement("", "T", Values, Fields, "ID"),
              "WITH upsert AS (UPDATE \"T\" SET \"NAME\"=:NAME,\"CITY\"=:CITY WHERE "
              "\"ID\"=:ID RETURNING *)\r\n"
              "INSERT INTO \"T\" (\"ID\",\"NAME\",\"CITY\") SELECT :ID,:NAME,:CITY WHERE NOT "
              "EXISTS (SELECT * FROM upsert)");
    // SQLite replaces the whole row on a key clash; the key name does not appear.
    EXPECT_EQ(NewDBHelper("Sqlite")->UpsertStatement("", "T", Values, Fields, "ID"),
              "INSERT OR REPLACE INTO [T] ([ID],[NAME],[CITY])\r\n"
              "VALUES (:ID,:NAME,:CITY)");
    // DB2 binds the values to the alias merge, matches on the key, and updates every column.
    EXPECT_EQ(NewDBHelper("DB2")->UpsertStatement("", "T", Values, Fields, "ID"),
              "MERGE INTO \"T\" AS tab\r\n"
              "USING (VALUES\r\n"
              "\t(:ID,:NAME,:CITY)\r\n"
              ") AS merge (\"ID\",\"NAME\",\"CITY\")\r\n"
              "ON tab.\"ID\" = merge.\"ID\"\r\n"
              "WHEN MATCHED THEN\r\n"
              "\tUPDATE SET tab.\"ID\"=merge.\"ID\",tab.\"NAME\"=merge.\"NAME\",tab.\"CITY\"="
              "merge.\"CITY\"\r\n"
              "WHEN NOT MATCHED THEN\r\n"
              "\tINSERT (\"ID\",\"NAME\",\"CITY\")\r\n"
              "\tVALUES (merge.\"ID\",merge.\"NAME\",merge.\"CITY\")");
}

TEST(DBHelperTest, UpsertFailures) {
    // Access and DBF throw, and the message names the type.
    for (const char* type : {"Access", "DBF"}) {
        try {
            NewDBHelper(type)->UpsertStatement("", "T", Values, Fields, "ID");
            FAIL() << type;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Upsert statements are not supported for the database type " +
                          std::string(type));
        }
    }
    // A key that is not among the fields throws.
    EXPECT_THROW(NewDBHelper("Mysql")->UpsertStatement("", "T", Values, Fields, "ZIP"),
                 std::runtime_error);
    // Key lookup ignores case: "id" matches "ID", and the output keeps the field's spelling.
    EXPECT_EQ(NewDBHelper("Mysql")->UpsertStatement("", "T", Values, Fields, "id"),
              "INSERT INTO `T` (`ID`,`NAME`,`CITY`)\r\nVALUES (:ID,:NAME,:CITY)\r\n"
              "ON DUPLICATE KEY UPDATE `NAME`=:NAME,`CITY`=:CITY");
}

TEST(DBHelperTest, SqliteUpsertRunsInSqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    auto h = NewDBHelper("Sqlite");
    // Both the table and a column name hold "]", so QuoteName must put them in double quotes.
    const std::vector<std::string> names = {"id", "na]me"};
    const std::string create = "create table " + h->QuoteName("my]table") + " (" +
                               h->QuoteName("id") + " primary key, " + h->QuoteName("na]me") + ")";
    ASSERT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* value : {"'a'", "'b'"}) {
        // Both passes upsert key 1, first with 'a' and then with 'b'.
        const std::string sql = h->UpsertStatement("", "my]table", {"1", value}, names, "id");
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*), max(\"na]me\") from \"my]table\"", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // One row remains, holding the later value 'b'.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "b");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(DBHelperTest, TypeNames) {
    // Spelling and case variants map to the canonical dialect names.
    EXPECT_EQ(NormalizeDBType("PostgreSQL"), "Postgres");
    EXPECT_EQ(NormalizeDBType("Microsoft SQL SERVER"), "MsSql");
    EXPECT_EQ(NormalizeDBType("MySQL"), "Mysql");
    EXPECT_EQ(NormalizeDBType("SQLite"), "Sqlite");
    EXPECT_EQ(NormalizeDBType("dbf"), "DBF");
    EXPECT_EQ(NormalizeDBType("Access"), "Access");
    EXPECT_EQ(NormalizeDBType("DB2"), "DB2");
    EXPECT_EQ(DBTypeProviderName("MsSql"), "SQL Server");
    EXPECT_EQ(DBTypeProviderName("Postgres"), "PostgreSQL");
    EXPECT_EQ(DBTypeProviderName("Oracle"), "Oracle");
    // Short codes expand; an unknown code comes back unchanged.
    EXPECT_EQ(ExpandDBTypeCode("PG"), "Postgres");
    EXPECT_EQ(ExpandDBTypeCode("Mdb"), "Access");
    EXPECT_EQ(ExpandDBTypeCode("Xyz"), "Xyz");
    // Each registered dialect builds a helper reporting its own name, and a date parser named
    // after it.
    for (const TDialect& dialect : Dialects()) {
        EXPECT_EQ(NewDBHelper(dialect.Name)->DBType(), dialect.Name);
        EXPECT_EQ(NewDateFormatParser(dialect.Name)->ClassName(),
                  "T" + std::string(dialect.Name) + "DateFormatParser");
    }
    // The list keeps the registration order of Dialects().
    EXPECT_EQ(DialectNameList(), "Access, MsSql, Mysql, Oracle, Postgres, Sqlite, DBF, DB2");
    EXPECT_EQ(NewDBHelper("PostgreSQL")->ClassName(), "TPostgresDBHelper");
    try {
        // An unknown type throws, naming the class lookup that failed.
        NewDBHelper("Informix");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not find class type: UInformixDBHelper.TInformixDBHelper");
    }
}

} // namespace
} // namespace tabulex
