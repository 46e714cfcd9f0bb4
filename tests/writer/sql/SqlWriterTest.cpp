/*
 * Tests the SQL script writer by exact text comparison. Each test builds a small in-memory source
 * of named, typed rows and exports it with SQL options for one dialect, table and mode. It then
 * checks the script, or the "<failed: ...>" text the run gives instead. The cases cover statement
 * modes, per-dialect quoting of names, the literal for each field type, checks that fail before an
 * earlier output file is touched, and type detection from sample rows. Two tests load the script
 * into an in-memory SQLite database to prove values round trip, and the last checks how the
 * options save, load and map modes.
 */
#include "writer/sql/SqlWriter.h"

#include "log/Log.h"
#include "platform/RegionalSettings.h"
#include "writer/XmlJsonHtmlSupport.h"
#include "writer/sql/SqlExportOptions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tabulex::test {
namespace {

// Every test gets C-locale format settings, so '.' is the decimal point unless a test nests its
// own settings. Each test also gets its own temporary directory for the output file.
class SqlWriterTest : public ::testing::Test {
protected:
    // Every run in a test writes to this one path, so tests that loop over cases overwrite the
    // same file on each pass.
    std::filesystem::path Out() const { return Dir / "out.sql"; }

    //! Options for a dialect, a table and a mode.
    static std::unique_ptr<TSqlExportOptions> Options(const std::string& dbType,
                                                      const std::string& mode = "Insert",
                                                      const std::string& key = "") {
        // Only the SQL-specific fields are set. Expected scripts therefore use the table T unless
        // a test replaces DestTable or calls SetItemName.
        auto options = std::make_unique<TSqlExportOptions>();
        options->DestDBType = dbType;
        options->DestTable = "T";
        options->DestMode = mode;
        // An empty key is allowed for Insert and Replace, but Update and Upsert reject it (see
        // KeyProblemsFailTheItemBeforeAnythingIsWritten).
        options->DestUpdateKey = key;
        return options;
    }

    // Declared before Dir, so it is built first. TypedDatesFollowTheRegionalFormatNeverAGuess
    // nests a second scope with comma settings over it.
    TScopedFormatSettings Regional{TFormatSettings::CLocale()};
    TTempDir Dir;
};

// Mode names match without regard to case ("insert", "UPDATE"), and so does the key ("id" finds
// the column ID). A schema of blanks counts as no schema. An empty mode and "Replace" both clear
// the table with one delete before the inserts.
TEST_F(SqlWriterTest, CustomersInEveryMode) {
    struct Case {
        const char* Mode;
        const char* Key;
        const char* Schema;
        std::string Script;
    };
    // Column list, then CRLF and a two-space indent before values. The apostrophe in O'Brien is
    // doubled inside the quoted literal.
    const std::string insert = "insert into [Customers] ([ID],[Name]) \r\n"
                               "  values (7,'O''Brien') ;\r\n";
    // A key given in Insert mode is ignored. Update sets only the non-key column and filters on
    // the key. The SQL Server upsert sets the key column too, in its update branch.
    const Case cases[] = {
        {"Insert", "", "", insert},
        {"insert", "ID", " ", insert},
        {"Update", "ID", "", "update [Customers] set [Name]='O''Brien'\r\nwhere [ID]=7 ;\r\n"},
        {"UPDATE", "id", "", "update [Customers] set [Name]='O''Brien'\r\nwhere [ID]=7 ;\r\n"},
        {"", "", "", "delete from [Customers];\r\n" + insert},
        {"Replace", "", "", "delete from [Customers];\r\n" + insert},
        {"Insert", "", "dbo",
         "insert into [dbo].[Customers] ([ID],[Name]) \r\n  values (7,'O''Brien') ;\r\n"},
        {"Upsert", "ID", "",
         "if not exists (select 1 from [Customers] where [ID]=7)\r\n"
         "\tinsert into [Customers] ([ID],[Name]) values (7,'O''Brien')\r\n"
         "else\r\n"
         "\tupdate [Customers] set [ID]=7,[Name]='O''Brien' where [ID]=7;\r\n"},
    };
    for (const Case& c : cases) {
        // Built anew for each case; ID is typed integer, so 7 is written bare, while Name is
        // quoted text.
        TExportRun run{{"ID", "Name"}, {{"7", "O'Brien"}}, {ftInteger, ftWideString}};
        // "SQL Server" here and "MsSql" below are both accepted as the same dialect, going by the
        // identical bracket quoting in the expected scripts.
        auto options = Options("SQL Server", c.Mode, c.Key);
        options->DestSchema = c.Schema;
        // Called after Options, so the item name replaces the fixture's table T, as
        // SessionKeysRoundTripAndEveryItemNamesItsTable also shows.
        options->SetItemName("Customers");
        // The mode and key are streamed so a failing case can be told apart from the others in the
        // loop.
        EXPECT_EQ(run.Run(*options, Out()), c.Script) << c.Mode << " " << c.Key;
    }
}

// Identifiers take brackets for Access, DBF, MsSql and SQLite, backticks for MySQL and double
// quotes for Oracle, PostgreSQL and DB2. The boolean is 1 everywhere except PostgreSQL's True.
// Dates are plain text or wrapped in the dialect's conversion function.
TEST_F(SqlWriterTest, EveryDialectInsertsAndUpserts) {
    struct Case {
        const char* DBType;
        std::string Insert;
        std::string Upsert;
    };
    const Case cases[] = {
        {"Access",
         "insert into [T] ([ID],[Name],[D],[B]) \r\n"
         "  values (7,'O''B \\ x','2020-01-15 10:30:00',1) ;\r\n",
         "<failed: Upsert statements are not supported for the database type Access>"},
        {"DBF",
         "insert into [T] ([ID],[Name],[D],[B]) \r\n"
         "  values (7,'O''B \\ x','2020-01-15 10:30:00',1) ;\r\n",
         "<failed: Upsert statements are not supported for the database type DBF>"},
        {"MsSql",
         "insert into [T] ([ID],[Name],[D],[B]) \r\n"
         "  values (7,'O''B \\ x','2020-01-15 10:30:00',1) ;\r\n",
         "if not exists (select 1 from [T] where [ID]=7)\r\n"
         "\tinsert into [T] ([ID],[Name],[D],[B]) values (7,'O''B \\ x','2020-01-15 "
         "10:30:00',1)\r\n"
         "else\r\n"
         "\tupdate [T] set [ID]=7,[Name]='O''B \\ x',[D]='2020-01-15 10:30:00',[B]=1 where "
         "[ID]=7;\r\n"},
        {"MySQL",
         "insert into `T` (`ID`,`Name`,`D`,`B`) \r\n"
         "  values (7,'O''B \\\\ x',str_to_date('2020-01-15 10:30:00','%Y-%m-%d %H:%i:%s'),1) "
         ";\r\n",
         "INSERT INTO `T` (`ID`,`Name`,`D`,`B`)\r\n"
         "VALUES (7,'O''B \\\\ x',str_to_date('2020-01-15 10:30:00','%Y-%m-%d %H:%i:%s'),1)\r\n"
         "ON DUPLICATE KEY UPDATE `Name`='O''B \\\\ x',`D`=str_to_date('2020-01-15 "
         "10:30:00','%Y-%m-%d %H:%i:%s'),`B`=1;\r\n"},
        {"Oracle",
         "insert into \"T\" (\"ID\",\"Name\",\"D\",\"B\") \r\n"
         "  values (7,'O''B \\ x',to_date('2020-01-15 10:30:00','YYYY-MM-DD HH24:MI:SS'),1) "
         ";\r\n",
         "MERGE INTO \"T\" USING dual ON (\"ID\"=7)\r\n"
         "WHEN MATCHED THEN UPDATE SET \"Name\"='O''B \\ x',\"D\"=to_date('2020-01-15 "
         "10:30:00','YYYY-MM-DD HH24:MI:SS'),\"B\"=1\r\n"
         "WHEN NOT MATCHED THEN INSERT (\"ID\",\"Name\",\"D\",\"B\")\r\n"
         "VALUES (7,'O''B \\ x',to_date('2020-01-15 10:30:00','YYYY-MM-DD HH24:MI:SS'),1);\r\n"},
        {"PostgreSQL",
         "insert into \"T\" (\"ID\",\"Name\",\"D\",\"B\") \r\n"
         "  values (7,'O''B \\ x',(to_timestamp('2020-01-15 10:30:00'||' +00','YYYY-MM-DD "
         "HH24:MI:SS TZH') at time zone 'UTC'),True) ;\r\n",
         "WITH upsert AS (UPDATE \"T\" SET \"Name\"='O''B \\ x',\"D\"=(to_timestamp('2020-01-15 "
         "10:30:00'||' +00','YYYY-MM-DD HH24:MI:SS TZH') at time zone 'UTC'),\"B\"=True WHERE "
         "\"ID\"=7 RETURNING *)\r\n"
         "INSERT INTO \"T\" (\"ID\",\"Name\",\"D\",\"B\") SELECT 7,'O''B \\ x',"
         "(to_timestamp('2020-01-15 10:30:00'||' +00','YYYY-MM-DD HH24:MI:SS TZH') at time zone "
         "'UTC'),True WHERE NOT EXISTS "
         "(SELECT * FROM upsert);\r\n"},
        {"SQLite",
         "insert into [T] ([ID],[Name],[D],[B]) \r\n"
         "  values (7,'O''B \\ x','2020-01-15 10:30:00',1) ;\r\n",
         "INSERT OR REPLACE INTO [T] ([ID],[Name],[D],[B])\r\n"
         "VALUES (7,'O''B \\ x','2020-01-15 10:30:00',1);\r\n"},
        {"DB2",
         "insert into \"T\" (\"ID\",\"Name\",\"D\",\"B\") \r\n"
         "  values (7,'O''B \\ x',TIMESTAMP_FORMAT('2020-01-15 10:30:00','YYYY-MM-DD "
         "HH24:MI:SS'),1) ;\r\n",
         "MERGE INTO \"T\" AS tab\r\n"
         "USING (VALUES\r\n"
         "\t(7,'O''B \\ x',TIMESTAMP_FORMAT('2020-01-15 10:30:00','YYYY-MM-DD HH24:MI:SS'),1)\r\n"
         ") AS merge (\"ID\",\"Name\",\"D\",\"B\")\r\n"
         "ON tab.\"ID\" = merge.\"ID\"\r\n"
         "WHEN MATCHED THEN\r\n"
         "\tUPDATE SET tab.\"ID\"=merge.\"ID\",tab.\"Name\"=merge.\"Name\",tab.\"D\"=merge.\"D\","
         "tab.\"B\"=merge.\"B\"\r\n"
         "WHEN NOT MATCHED THEN\r\n"
         "\tINSERT (\"ID\",\"Name\",\"D\",\"B\")\r\n"
         "\tVALUES (merge.\"ID\",merge.\"Name\",merge.\"D\",merge.\"B\");\r\n"},
    };
    // One TExportRun is run twice, once per mode, so a run object can be reused for a second
    // export.
    for (const Case& c : cases) {
        // The four types cover an integer, a text holding an apostrophe and a backslash, a
        // datetime and a boolean.
        TExportRun run{{"ID", "Name", "D", "B"},
                       {{"7", "O'B \\ x", "2020-01-15 10:30:00", "True"}},
                       {ftInteger, ftWideString, ftDateTime, ftBoolean}};
        // The default mode Insert with no key; the second run below asks for Upsert on ID.
        auto insert = Options(c.DBType);
        EXPECT_EQ(run.Run(*insert, Out()), c.Insert) << c.DBType;
        auto upsert = Options(c.DBType, "Upsert", "ID");
        // Access and DBF give a failure text rather than a script. MySQL's ON DUPLICATE KEY UPDATE
        // leaves the key out, while SQLite's INSERT OR REPLACE names no key at all.
        EXPECT_EQ(run.Run(*upsert, Out()), c.Upsert) << c.DBType;
    }
}

//! The literal one value of one field gives: the text between "values (" and ") ;".
struct LiteralCase {
    // Streamed on failure to name the case.
    const char* What;
    const char* DBType;
    TFieldType Type;
    // An empty string means no date format is set for column V; otherwise the text is stored in
    // the destination's DateFormats.
    const char* DateFormat;
    // An empty string means no null-if text; otherwise a value equal to it, ignoring case, becomes
    // null.
    const char* NullIf;
    std::string Value;
    std::string Literal;
};

// The three cases spelled text null, text NULL and null-if text differ: only the lower-case word
// null becomes SQL null, while "NULL" stays a quoted string. A NullIf of "N/A" matches "n/a"
// whatever its case.
TEST_F(SqlWriterTest, LiteralsOfEachKindOfField) {
    // Numbers lose surrounding parentheses, "(12.5)" giving 12.5. A decimal comma becomes a point
    // even under C-locale settings, and a trailing minus moves to the front, "12-" giving -12.
    // Words such as n/a, NaN and "--", as well as empty or blank values, become null.
    const LiteralCase cases[] = {
        {"number in parentheses", "Sqlite", ftFloat, "", "", "(12.5)", "12.5"},
        {"number n/a", "Sqlite", ftFloat, "", "", "n/a", "null"},
        {"number NaN", "Sqlite", ftFloat, "", "", "NaN", "null"},
        {"number dash", "Sqlite", ftFloat, "", "", "--", "null"},
        {"number empty", "Sqlite", ftInteger, "", "", "", "null"},
        {"number blanks", "Sqlite", ftInteger, "", "", "  ", "null"},
        {"decimal comma", "Sqlite", ftFloat, "", "", "1,5", "1.5"},
        {"trailing minus", "Sqlite", ftFloat, "", "", "12-", "-12"},
        {"exponent", "Sqlite", ftFloat, "", "", "1.5E20", "1.5E20"},
        {"text null", "Sqlite", ftWideString, "", "", "null", "null"},
        {"text NULL", "Sqlite", ftWideString, "", "", "NULL", "'NULL'"},
        {"text empty", "Sqlite", ftWideString, "", "", "", "''"},
        {"text apostrophe", "Sqlite", ftWideString, "", "", "O'Brien", "'O''Brien'"},
        {"text apostrophe ampersand kept", "Oracle", ftWideString, "", "", "Tom'&Jerry",
         "'Tom''&Jerry'"},
        // The sqlite3 shell drops a carriage return at a line end, so it is written apart.
        {"text line break kept", "Sqlite", ftWideMemo, "", "", "a\r\nb", "('a'||char(13)||'\nb')"},
        {"text shaped like a placeholder", "Sqlite", ftWideString, "", "", ":p0_V", "':p0_V'"},
        {"mysql backslash apostrophe", "Mysql", ftWideString, "", "", "a\\'b", "'a\\\\''b'"},
        {"empty decimal is null", "Postgres", ftFMTBcd, "", "", "", "null"},
        {"empty guid is null", "Postgres", ftGuid, "", "", "", "null"},
        {"decimal text quoted", "Postgres", ftFMTBcd, "", "", "12.345678", "'12.345678'"},
        {"date 1900-01-01", "Postgres", ftWideString, "yyyy-mm-dd", "", "1900-01-01", "null"},
        {"date empty", "Postgres", ftWideString, "yyyy-mm-dd", "", "", "null"},
        {"date n/a", "Postgres", ftWideString, "yyyy-mm-dd", "", "N/A", "null"},
        {"date text", "Postgres", ftWideString, "yyyy-mm-dd", "", "2020-01-15",
         "(to_timestamp('2020-01-15'||' +00','YYYY-MM-DD TZH') at time zone 'UTC')"},
        {"date sqlite", "Sqlite", ftWideString, "dd.mm.yy", "", "15.01.20", "'2020-01-15'"},
        {"date detect per record", "Postgres", ftWideString, "detect per record", "", "2020-01-15",
         "'2020-01-15'"},
        {"oracle sysdate", "Oracle", ftWideString, "yyyy-mm-dd", "", "SYSDATE", "sysdate"},
        {"typed date 1900-01-01 is a date", "Sqlite", ftDateTime, "", "", "1900-01-01",
         "'1900-01-01 00:00:00'"},
        {"typed date empty", "Sqlite", ftDateTime, "", "", "", "null"},
        {"boolean postgres true", "Postgres", ftBoolean, "", "", "True", "True"},
        {"boolean postgres 0", "Postgres", ftBoolean, "", "", "0", "False"},
        {"boolean sqlite yes", "Sqlite", ftBoolean, "", "", "yes", "1"},
        {"boolean empty", "Sqlite", ftBoolean, "", "", "", "null"},
        {"null-if text", "Sqlite", ftWideString, "", "N/A", "n/a", "null"},
        {"null-if number", "Sqlite", ftInteger, "", "N/A", "n/a", "null"},
        {"null-if date", "Postgres", ftWideString, "yyyy-mm-dd", "N/A", "n/a", "null"},
        {"null-if boolean", "Postgres", ftBoolean, "", "N/A", "n/a", "null"},
        {"null-if other value", "Sqlite", ftWideString, "", "N/A", "n/b", "'n/b'"},
    };
    // Each case exports one column V with one row holding Value.
    for (const LiteralCase& c : cases) {
        TExportRun run{{"V"}, {{c.Value}}, {c.Type}};
        auto options = Options(c.DBType);
        // Tests the first character, so an empty C string skips the setting.
        if (*c.DateFormat)
            options->DestTableStruct().DateFormats.Set("V", c.DateFormat);
        if (*c.NullIf)
            options->DestTableStruct().NullIfTexts.Set("V", c.NullIf);
        std::string script = run.Run(*options, Out());
        // The literal is cut from the first "values (" to the last ") ;\r\n"; 8 is the length of
        // "values (". For example, "  values (12.5) ;\r\n" yields "12.5".
        const std::size_t from = script.find("values (");
        const std::size_t to = script.rfind(") ;\r\n");
        // A failed ASSERT returns from the whole test, so later cases go unchecked. The script is
        // streamed because a failed run gives its "<failed: ...>" text there.
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << c.What << script;
        EXPECT_EQ(script.substr(from + 8, to - from - 8), c.Literal) << c.What;
    }
}

//! How one value reaches the target: a NULL of the source (Null), else the value text.
struct ConsumerCase {
    // Streamed on failure to name the case.
    const char* What;
    const char* DBType;
    TFieldType Type;
    // When true, every cell reads as a source NULL and Value is not looked at.
    bool Null;
    std::string Value;
    std::string Literal;
};

// Each literal in the form the target keeps as the source had it: NULL apart from an empty
// text, bytes as bytes, every character of a text, every digit of a fraction the dialect
// can hold, and dates that no session zone can move.
TEST_F(SqlWriterTest, EachValueReachesTheTargetAsTheSourceHadIt) {
    // An even-length run of hex digits, long enough to show a large blob is written out whole
    // inside X'...'.
    const std::string photo(2 * 21626, 'A');
    // With 4100 characters, Oracle splits the text at 4000 into TO_CLOB('4000 x')||TO_CLOB('100
    // x'), while a text of exactly 4000 stays one plain literal.
    const std::string longText(4100, 'x');
    // A NULL stays null while an empty text stays '', and hex bytes get each dialect's binary
    // literal. MsSql adds the N prefix only to text with non-ASCII characters. Fraction digits are
    // kept at 7 for SQLite, MsSql, Access, Oracle and DB2, cut to 6 for MySQL and PostgreSQL and
    // to 3 for DBF, and padded with zeros to 7 where the source has fewer.
    const ConsumerCase cases[] = {
        {"null text", "Sqlite", ftWideString, true, "", "null"},
        {"null memo", "MsSql", ftWideMemo, true, "", "null"},
        {"null text postgres", "Postgres", ftWideString, true, "", "null"},
        {"empty text stays empty", "Postgres", ftWideString, false, "", "''"},
        {"null binary", "Postgres", ftBlob, true, "", "null"},
        {"binary sqlite", "Sqlite", ftBlob, false, "00FF41", "X'00FF41'"},
        {"binary mysql", "Mysql", ftVarBytes, false, "00FF41", "X'00FF41'"},
        {"binary postgres", "Postgres", ftBlob, false, "00FF41", "'\\x00FF41'::bytea"},
        {"binary sql server", "MsSql", ftBlob, false, "00FF41", "0x00FF41"},
        {"binary oracle", "Oracle", ftBlob, false, "00FF41", "HEXTORAW('00FF41')"},
        {"binary db2", "DB2", ftBlob, false, "00FF41", "BLOB(X'00FF41')"},
        {"binary access", "Access", ftBlob, false, "00FF41", "0x00FF41"},
        {"binary dbf", "DBF", ftBlob, false, "00FF41", "'00FF41'"},
        {"photo", "Sqlite", ftBlob, false, photo, "X'" + photo + "'"},
        {"sql server cyrillic", "MsSql", ftWideString, false, "Привет", "N'Привет'"},
        {"sql server ascii", "MsSql", ftWideString, false, "O'Brien", "'O''Brien'"},
        {"sql server emoji", "MsSql", ftWideMemo, false, "a \xF0\x9F\x98\x80",
         "N'a \xF0\x9F\x98\x80'"},
        {"oracle 4000 bytes", "Oracle", ftWideMemo, false, longText.substr(0, 4000),
         "'" + longText.substr(0, 4000) + "'"},
        {"oracle long text", "Oracle", ftWideMemo, false, longText,
         "TO_CLOB('" + longText.substr(0, 4000) + "')||TO_CLOB('" + longText.substr(4000) + "')"},
        {"postgres date", "Postgres", ftDateTime, false, "2006-04-02 02:30:00",
         "(to_timestamp('2006-04-02 02:30:00'||' +00','YYYY-MM-DD HH24:MI:SS TZH') at time "
         "zone 'UTC')"},
        {"fraction sqlite", "Sqlite", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "'2021-06-14 22:45:12.3456789'"},
        {"fraction sql server", "MsSql", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "'2021-06-14 22:45:12.3456789'"},
        {"fraction access", "Access", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "'2021-06-14 22:45:12.3456789'"},
        {"fraction dbf", "DBF", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "'2021-06-14 22:45:12.345'"},
        {"fraction mysql", "Mysql", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "str_to_date('2021-06-14 22:45:12.345678','%Y-%m-%d %H:%i:%s.%f')"},
        {"fraction postgres", "Postgres", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "(to_timestamp('2021-06-14 22:45:12.345678'||' +00','YYYY-MM-DD HH24:MI:SS.US TZH') "
         "at time zone 'UTC')"},
        {"fraction oracle", "Oracle", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "to_timestamp('2021-06-14 22:45:12.3456789','YYYY-MM-DD HH24:MI:SS.FF7')"},
        {"fraction db2", "DB2", ftTimeStamp, false, "2021-06-14 22:45:12.3456789",
         "TIMESTAMP_FORMAT('2021-06-14 22:45:12.3456789','YYYY-MM-DD HH24:MI:SS.FF7')"},
        {"timestamp without fraction", "Sqlite", ftTimeStamp, false, "2021-06-14 22:45:12",
         "'2021-06-14 22:45:12.0000000'"},
        {"short fraction", "Sqlite", ftTimeStamp, false, "2021-06-14 22:45:12.5",
         "'2021-06-14 22:45:12.5000000'"},
    };
    for (const ConsumerCase& c : cases) {
        TExportRun run{{"V"}, {{c.Value}}, {c.Type}};
        if (c.Null)
            run.Nulls = [](int, int) { return true; };
        auto options = Options(c.DBType);
        std::string script = run.Run(*options, Out());
        const std::size_t from = script.find("values (");
        const std::size_t to = script.rfind(") ;\r\n");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos)
            << c.What << script.substr(0, 300) << run.ErrorTexts;
        EXPECT_EQ(script.substr(from + 8, to - from - 8), c.Literal) << c.What;
    }
}

// Both values carry 7 fraction digits, but cutting the second to .123456 drops only a zero. That
// leaves 1 changed value, the count the log message must state.
TEST_F(SqlWriterTest, TimestampDigitsADialectCannotHoldAreCutAndSaid) {
    TExportRun run{
        {"V"}, {{"2021-06-14 22:45:12.3456789"}, {"2021-06-14 22:45:12.1234560"}}, {ftTimeStamp}};
    // The appender is attached only around the export, so it records just this run's messages.
    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    auto options = Options("PostgreSQL");
    const std::string script = run.Run(*options, Out());
    TLog::GetLogger().RemoveAppender(&log);
    // The second value appears cut to 6 digits in the script.
    EXPECT_NE(script.find("'2021-06-14 22:45:12.123456'"), std::string::npos) << script;
    EXPECT_NE(log.Text().find("1 values of the field V had more digits of a fraction of a "
                              "second than Postgres takes; they were cut to 6 digits"),
              std::string::npos)
        << log.Text();
}

// "merge" fails even though Upsert is accepted, and a near miss such as "Upsret" is not corrected.
// The fixture's directory starts empty, so a missing file proves nothing was created.
TEST_F(SqlWriterTest, AnUnknownModeFailsTheItemBeforeItsFileIsMade) {
    for (const char* mode : {"Upsret", "Append", "merge"}) {
        TExportRun run{{"ID", "Name"}, {{"7", "x"}}, {ftInteger, ftWideString}};
        auto options = Options("SQLite", mode);
        EXPECT_EQ(run.Run(*options, Out()),
                  "<failed: Unknown SQL statement mode (DestMode) \"" + std::string(mode) +
                      "\": use Insert, Update or Upsert, or none for Replace>");
        EXPECT_FALSE(std::filesystem::exists(Out())) << mode;
    }
}

// Each bad value must cost exactly one error while the good row is still written. The script must
// contain no "drop" and just one ';', the terminator of the good row's statement, so none of the
// bad text reached it.
TEST_F(SqlWriterTest, AValueThatIsNoNumberOrDateFailsOnlyItsRecord) {
    struct Case {
        const char* What;
        TFieldType Type;
        const char* DateFormat;
        std::string Bad;
    };
    const Case cases[] = {
        {"number text", ftInteger, "", "12; drop table T"},
        {"infinity", ftFloat, "", "INF"},
        {"date with apostrophe", ftWideString, "yyyy-mm-dd", "2020-01-15'); drop table T; --"},
        {"typed date that is no date", ftDateTime, "", "yesterday"},
        {"boolean word that is none", ftBoolean, "", "maybe; drop table T"},
    };
    for (const Case& c : cases) {
        TExportRun run{{"V"}, {{c.Bad}, {"1"}}, {c.Type}};
        // The good value "1" is no date, so for date fields it is replaced by a real date;
        // otherwise both rows would fail.
        if (c.Type == ftDateTime || *c.DateFormat)
            run.Rows[1] = {"2020-01-15"};
        auto options = Options("Postgres");
        if (*c.DateFormat)
            options->DestTableStruct().DateFormats.Set("V", c.DateFormat);
        std::string script = run.Run(*options, Out());
        EXPECT_EQ(run.Errors, 1) << c.What;
        EXPECT_EQ(script.find("drop"), std::string::npos) << c.What;
        EXPECT_EQ(std::count(script.begin(), script.end(), ';'), 1) << c.What << script;
    }
}

// Gives c0, c1, ... up to count-1. With 25 names, the failure text lists the first 20 and ends
// with "and 5 more".
std::vector<std::string> Columns(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("c" + std::to_string(i));
    return names;
}

// Every case writes "earlier script" first and expects it still there after the failure, so all
// these checks run before the output file is opened for writing. An empty DBType lists the
// accepted types, while an unknown one fails on the lookup of its helper class.
TEST_F(SqlWriterTest, KeyProblemsFailTheItemBeforeAnythingIsWritten) {
    struct Case {
        const char* DBType;
        const char* Mode;
        const char* Key;
        std::vector<std::string> Names;
        std::string Failure;
    };
    const Case cases[] = {
        {"Sqlite",
         "Update",
         "",
         {"ID", "Name"},
         "Mode Update needs an update key (DestUpdateKey): one of the destination columns ID, "
         "Name"},
        {"Sqlite",
         "Upsert",
         " ",
         {"ID", "Name"},
         "Mode Upsert needs an update key (DestUpdateKey): one of the destination columns ID, "
         "Name"},
        {"Sqlite",
         "Update",
         "Code",
         {"ID", "Name"},
         "The update key Code is not one of the destination columns: ID, Name"},
        {"Postgres",
         "Upsert",
         "Code",
         {"ID", "Name"},
         "The update key Code is not one of the destination columns: ID, Name"},
        {"Sqlite",
         "Update",
         "ID",
         {"ID"},
         "An update by the key ID has no other destination column to set"},
        {"Access",
         "Upsert",
         "ID",
         {"ID", "Name"},
         "Upsert statements are not supported for the database type Access"},
        {"",
         "Insert",
         "",
         {"ID", "Name"},
         "The SQL export needs a target database type (DestDBType): one of Access, MsSql, "
         "Mysql, Oracle, Postgres, Sqlite, DBF, DB2"},
        {"Informix",
         "Insert",
         "",
         {"ID", "Name"},
         "Can not find class type: UInformixDBHelper.TInformixDBHelper"},
        {"Sqlite", "Update", "X", Columns(25),
         "The update key X is not one of the destination columns: c0, c1, c2, c3, c4, c5, c6, "
         "c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19 and 5 more"},
    };
    for (const Case& c : cases) {
        WriteBytes(Out(), "earlier script");
        // One row of "1" values for every column, all typed integer, so only the key and mode
        // checks can fail.
        std::vector<std::string> row(c.Names.size(), "1");
        TExportRun run{c.Names, {row}, std::vector<TFieldType>(c.Names.size(), ftInteger)};
        auto options = Options(c.DBType, c.Mode, c.Key);
        EXPECT_EQ(run.Run(*options, Out()), "<failed: " + c.Failure + ">") << c.Mode << c.Key;
        EXPECT_EQ(ReadBytes(Out()), "earlier script") << c.Mode << c.Key;
    }
}

// Three destination columns against a two-column source fail the item before the earlier file
// contents are touched.
TEST_F(SqlWriterTest, ADestinationColumnWithoutSourceColumnFailsTheItem) {
    WriteBytes(Out(), "earlier script");
    TExportRun run{{"A", "B"}, {{"1", "2"}}, {ftInteger, ftInteger}};
    auto options = Options("Sqlite");
    options->DestTableStruct().FieldNames = {"A", "B", "C"};
    EXPECT_EQ(run.Run(*options, Out()),
              "<failed: The destination column C has no source column: the source has 2 columns>");
    EXPECT_EQ(ReadBytes(Out()), "earlier script");
}

// Two items share one writer and one script. The first item's dates are ISO and the second's are
// day.month.year, and each converts with the form found in its own sample, while the empty date
// becomes null. Mode "" is Replace, and the one delete at the top shows the table is cleared once,
// not once per item.
TEST_F(SqlWriterTest, SeveralItemsIntoOneScriptEachGetTheirOwnDateForms) {
    TSampledSourceOptions first({"ID", "D"}, {{"1", "2020-01-15"}}, {ftInteger, ftWideString});
    TSampledSourceOptions second({"ID", "D"}, {{"2", "16.01.2020"}, {"3", ""}},
                                 {ftInteger, ftWideString});
    // The samples repeat the rows, so date detection sees the same values that are exported.
    first.Sample = {{"1", "2020-01-15"}};
    second.Sample = {{"2", "16.01.2020"}, {"3", ""}};
    auto options = Options("Sqlite", "");
    options->DestTable = "All";
    options->DestTableStruct().FieldNames = {"ID", "D"};
    TExportDestOptions dest(*options, Out().string(), "UTF-8");
    TLoopRun run(first, dest);
    // Failure holds the text of the item that failed, streamed to explain a false result.
    ASSERT_TRUE(run.RunWithSharedWriter(second)) << run.Failure;
    EXPECT_EQ(ReadBytes(Out()), "delete from [All];\r\n"
                                "insert into [All] ([ID],[D]) \r\n  values (1,'2020-01-15') ;\r\n"
                                "insert into [All] ([ID],[D]) \r\n  values (2,'2020-01-16') ;\r\n"
                                "insert into [All] ([ID],[D]) \r\n  values (3,null) ;\r\n");
}

// With DestTable empty, the statement uses the source's own table name, which is Mem for this
// in-memory run.
TEST_F(SqlWriterTest, AMissingTableNameTakesTheSourceTable) {
    TExportRun run{{"ID"}, {{"1"}}, {ftInteger}};
    auto options = Options("Sqlite");
    options->DestTable = "";
    EXPECT_EQ(run.Run(*options, Out()), "insert into [Mem] ([ID]) \r\n  values (1) ;\r\n");
}

// Access doubles ']' inside brackets, PostgreSQL doubles '"' inside double quotes and MySQL
// doubles '`' inside backticks. SQLite puts a name holding ']' in double quotes and the others in
// brackets. Schema and table are quoted apart and joined by '.', and ":p0_V" stays a quoted column
// name.
TEST_F(SqlWriterTest, HostileNamesStayQuotedNames) {
    struct Case {
        const char* DBType;
        std::string Script;
    };
    const Case cases[] = {
        {"Access", "insert into [x]]; drop table y; --].[T]] (a)] ([a]]b],[c\"d],[e`f],[:p0_V]) "
                   "\r\n  values (1,2,3,4) ;\r\n"},
        {"Postgres", "insert into \"x]; drop table y; --\".\"T] (a)\" (\"a]b\",\"c\"\"d\",\"e`f\","
                     "\":p0_V\") \r\n  values (1,2,3,4) ;\r\n"},
        {"Mysql", "insert into `x]; drop table y; --`.`T] (a)` (`a]b`,`c\"d`,`e``f`,`:p0_V`) "
                  "\r\n  values (1,2,3,4) ;\r\n"},
        {"Sqlite", "insert into \"x]; drop table y; --\".\"T] (a)\" (\"a]b\",[c\"d],[e`f],[:p0_V]) "
                   "\r\n  values (1,2,3,4) ;\r\n"},
    };
    for (const Case& c : cases) {
        TExportRun run{{"a]b", "c\"d", "e`f", ":p0_V"},
                       {{"1", "2", "3", "4"}},
                       {ftInteger, ftInteger, ftInteger, ftInteger}};
        auto options = Options(c.DBType);
        options->DestSchema = "x]; drop table y; --";
        options->DestTable = "T] (a)";
        EXPECT_EQ(run.Run(*options, Out()), c.Script) << c.DBType;
    }
}

TEST_F(SqlWriterTest, TypedDatesFollowTheRegionalFormatNeverAGuess) {
    // Nests comma settings over the fixture's C locale for this test only.
    TScopedFormatSettings german(CommaSettings());
    // With these settings "05.03.2020" reads day first as 5 March, and "12.01.2020" becomes
    // 2020-01-12 with a midnight time, not December 1. "1,5" reads as 1.5, and empty values become
    // null.
    TExportRun run{{"D", "N"},
                   {{"05.03.2020 10:30:00", "1,5"}, {"12.01.2020", "2"}, {"", ""}},
                   {ftDateTime, ftFloat}};
    auto options = Options("Sqlite");
    EXPECT_EQ(run.Run(*options, Out()),
              "insert into [T] ([D],[N]) \r\n  values ('2020-03-05 10:30:00',1.5) ;\r\n"
              "insert into [T] ([D],[N]) \r\n  values ('2020-01-12 00:00:00',2) ;\r\n"
              "insert into [T] ([D],[N]) \r\n  values (null,null) ;\r\n");
}

// Drives the writer by hand in the order the export needs: file and encoding, destination and
// source structures, sample, BeforeWork, then BeginRecord, SetValue and Write per record, and
// AfterWork. The destination lists no columns, so the source's names are used.
TEST_F(SqlWriterTest, SampleRowsDecideDatesAndNumbersOfAnUntypedSource) {
    TSqlWriter writer;
    writer.SetFileName(Out().string());
    writer.SetEncoding("UTF-8");
    TTableStruct dest;
    dest.DBType = "Postgres";
    dest.TableName = "T";
    dest.Mode = "Insert";
    writer.SetDestTableStruct(&dest);
    TTableStruct source;
    source.TableName = "S";
    source.FieldNames = {"D", "N", "T"};
    writer.InitBySourceTableStruct(source);
    // From this sample, D holds dates in both rows, so it is a date. N holds only numbers, so it
    // is a number. T holds "x", no number, so it stays text and 7 is later quoted as '7'.
    writer.ReadSourceSample({{"2020-01-15", "12", "x"}, {"2020-01-16", "3.5", "12"}});
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "2020-01-17");
    // The parentheses are dropped, so the number is written as 4.
    writer.SetValue(1, "(4)");
    writer.SetValue(2, "7");
    writer.Write();
    writer.AfterWork();
    EXPECT_EQ(ReadBytes(Out()), "insert into \"T\" (\"D\",\"N\",\"T\") \r\n"
                                "  values ((to_timestamp('2020-01-17'||' +00','YYYY-MM-DD TZH') at "
                                "time zone 'UTC'),4,'7') ;\r\n");
}

// A record with column B unset throws on Write, and an index past the two columns throws on
// SetValue. The next BeginRecord starts a fresh record, and only that complete record reaches the
// file.
TEST_F(SqlWriterTest, AFieldWithoutValueFailsItsRecord) {
    TSqlWriter writer;
    writer.SetFileName(Out().string());
    writer.SetEncoding("UTF-8");
    TTableStruct dest;
    dest.DBType = "Sqlite";
    dest.TableName = "T";
    dest.Mode = "Insert";
    dest.FieldNames = {"A", "B"};
    writer.SetDestTableStruct(&dest);
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "x");
    EXPECT_THROW(writer.Write(), std::runtime_error);
    EXPECT_THROW(writer.SetValue(2, "x"), std::runtime_error);
    writer.BeginRecord();
    writer.SetValue(0, "x");
    writer.SetValue(1, "y");
    writer.Write();
    writer.AfterWork();
    EXPECT_EQ(ReadBytes(Out()), "insert into [T] ([A],[B]) \r\n  values ('x','y') ;\r\n");
    // The template holds placeholders of the form :p<index>_<name>, which is why other tests
    // export values and names shaped like them.
    EXPECT_EQ(writer.StatementTemplate(),
              "insert into [T] ([A],[B]) \r\n  values (:p0_A,:p1_B) ;\r\n");
}

//! Runs a script in a fresh in-memory SQLite database and gives every row of the query, its
//! values joined by "|" and NULL as "<null>".
std::vector<std::string> RunInSqlite(const std::string& setup, const std::string& script,
                                     const std::string& query) {
    // Each call opens its own database, so no tables carry over between calls.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::vector<std::string> rows;
    char* error = nullptr;
    // Runs setup and then script; sqlite3_exec runs every ';'-separated statement in each. On the
    // first error the result is a single "error: ..." row, so a test's comparison shows the
    // message.
    for (const std::string* sql : {&setup, &script}) {
        if (sqlite3_exec(db, sql->c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            rows.push_back(std::string("error: ") + error);
            sqlite3_free(error);
            sqlite3_close(db);
            return rows;
        }
    }
    // Has no captures, so it converts to the plain function pointer sqlite3_exec takes. SQLite
    // passes a null pointer for a NULL value.
    auto collect = [](void* out, int n, char** values, char**) {
        std::string row;
        for (int i = 0; i < n; ++i)
            row += (i ? "|" : "") + std::string(values[i] ? values[i] : "<null>");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    // Errors of the query itself are not reported, and such a query leaves the row list empty.
    sqlite3_exec(db, query.c_str(), collect, &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

TEST_F(SqlWriterTest, HostileValuesLoadBackUnchangedIntoSqlite) {
    // "null " with a trailing blank must stay text, unlike the bare word null. The empty text must
    // come back as an empty string, not "<null>".
    const std::vector<std::string> texts = {"O'Brien",
                                            "''",
                                            "a\\'b",
                                            "x'); --",
                                            "<b>bold</b>",
                                            "a\r\nb\nc",
                                            "\xF0\x9F\x98\x80 é",
                                            ":p0_ID",
                                            "Tom'&Jerry",
                                            "null ",
                                            ""};
    std::vector<TMemoryDataReader::Row> rows;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rows.push_back({std::to_string(i), texts[i]});
        expected.push_back(std::to_string(i) + "|" + texts[i]);
    }
    TExportRun run{{"ID", "Name"}, rows, {ftInteger, ftWideMemo}};
    auto options = Options("Sqlite", "Insert");
    // Holds both ']' and '"', so SQLite quotes the name with double quotes; the create statement
    // below doubles the '"' to match.
    options->DestTable = "Hostile ]\"table";
    std::string script = run.Run(*options, Out());
    // Every row must come back with its text unchanged.
    EXPECT_EQ(
        RunInSqlite("create table \"Hostile ]\"\"table\" (ID integer primary key, Name text);",
                    script, "select ID, Name from \"Hostile ]\"\"table\" order by ID"),
        expected);

    // The same rows again, changed, by UPDATE and by upsert: every row changes, none is added.
    std::vector<TMemoryDataReader::Row> changed;
    std::vector<std::string> after;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        changed.push_back({std::to_string(i), texts[i] + "!"});
        after.push_back(std::to_string(i) + "|" + texts[i] + "!");
    }
    // Setup creates the table and replays the first script, so all 11 IDs exist before the change
    // script runs. ID is the primary key, so SQLite's INSERT OR REPLACE replaces rows rather than
    // adding them.
    for (const char* mode : {"Update", "Upsert"}) {
        TExportRun update{{"ID", "Name"}, changed, {ftInteger, ftWideMemo}};
        auto again = Options("Sqlite", mode, "ID");
        again->DestTable = options->DestTable;
        EXPECT_EQ(RunInSqlite("create table \"Hostile ]\"\"table\" (ID integer primary key, Name "
                              "text);" +
                                  script,
                              update.Run(*again, Out()),
                              "select ID, Name from \"Hostile ]\"\"table\" order by ID"),
                  after)
            << mode;
    }
}

TEST(SqlExportOptions, SessionKeysRoundTripAndEveryItemNamesItsTable) {
    TSqlExportOptions options;
    EXPECT_EQ(options.DestDBType + options.DestSchema + options.DestTable + options.DestMode +
                  options.DestUpdateKey,
              "");
    EXPECT_EQ(options.DefaultExtension(), "sql");
    options.DestDBType = "PostgreSQL";
    options.DestSchema = "public";
    options.DestMode = "Upsert";
    options.DestUpdateKey = "ID";
    options.SetItemName("Orders");
    EXPECT_EQ(options.DestTable, "Orders");

    TIniFile file;
    // Each option is stored under its own key in the given section.
    options.Save(file, "Unload");
    EXPECT_EQ(file.ReadString("Unload", "DestDBType"), "PostgreSQL");
    EXPECT_EQ(file.ReadString("Unload", "DestSchema"), "public");
    EXPECT_EQ(file.ReadString("Unload", "DestTable"), "Orders");
    EXPECT_EQ(file.ReadString("Unload", "DestMode"), "Upsert");
    EXPECT_EQ(file.ReadString("Unload", "DestUpdateKey"), "ID");
    TSqlExportOptions loaded;
    loaded.Load(file, "Unload");
    // Equals compares DestUpdateKey, since changing only that field makes the two unequal.
    EXPECT_TRUE(loaded.Equals(options));
    loaded.DestUpdateKey = "Code";
    EXPECT_FALSE(loaded.Equals(options));
    TSqlExportOptions copy;
    copy.Assign(options);
    EXPECT_TRUE(copy.Equals(options));

    // Known modes come back in a fixed spelling whatever their case, and empty becomes "Replace".
    // An unknown mode such as "merge" passes through unchanged, and the writer then rejects it
    // (see AnUnknownModeFailsTheItemBeforeItsFileIsMade).
    const std::pair<const char*, const char*> modes[] = {
        {"update", "Update"}, {"INSERT", "Insert"}, {"Upsert", "Upsert"},
        {"", "Replace"},      {"merge", "merge"},   {"replace", "Replace"}};
    for (const auto& [mode, mapped] : modes)
        EXPECT_EQ(TSqlExportOptions::MappedMode(mode), mapped) << mode;
}

} // namespace
} // namespace tabulex::test
