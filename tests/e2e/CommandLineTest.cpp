#include "e2e/CliSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

const std::string kTable1Csv = "\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\"\r\n"
                               "\"abcdefg\",\"hijklmnop\",2,222,333333333,444.555,\"1974-09-21\","
                               "3.5,\"True\"\r\n"
                               "\"a\",\"b\",0,0,0,0,\"1981-12-12\",0,\"False\"\r\n";

class CommandLine : public ::testing::Test {
protected:
    std::string Session(const std::string& name, const std::string& keys) {
        WriteBytes(Dir / name, "[Unload]\r\n" + keys);
        return (Dir / name).string();
    }
    TCliResult Run(std::vector<std::string> arguments) { return RunTabulex(arguments, Dir.Path()); }
    std::string Database() const { return TestTables().string(); }

    TTempDir Dir;
};

TEST_F(CommandLine, TableSessionToCsv) {
    std::string session =
        Session("t.uld", "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                         "SourceTable=Table1\r\nDestFile=out/t1.csv\r\nEncoding=UTF-8\r\n"
                         "DestDelimiter=,\r\nDestQuotedBy=\"\r\nDestHeader=-1\r\n"
                         "DestQuotedNumber=0\r\n");
    TCliResult result = Run({"Session=" + session, "database=" + Database(), "logfile=run.log"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(ReadBytes(Dir / "out/t1.csv"), kTable1Csv);
    std::vector<std::string> log = LogLines(Dir / "run.log");
    EXPECT_THAT(log, ElementsAre("[info]\t" + session, "Start Convert",
                                 "[info]\tSourceOptions.PrepareConvert", "From Table: Table1",
                                 "To File: out/t1.csv",
                                 ::testing::StartsWith("2 records    Elapsed: 00:00:0"),
                                 "Total Convert Records: 2", "End Convert"));
}

TEST_F(CommandLine, QueryWithAJoinToTsv) {
    std::string session = Session(
        "q.ulq", "ConvertType=QueryToSelectFile\r\nSourceType=Query\r\nDestType=Tsv\r\n"
                 "Sql=SELECT a.A, b.B & '!' AS Shout{<br>}FROM Table1 AS a INNER JOIN Table1 AS b "
                 "ON a.C = b.C{<br>}WHERE a.G < #1/1/1980# ORDER BY a.A;\r\n"
                 "DestFile=q.tsv\r\nEncoding=UTF-8\r\nDestDelimiter=TAB\r\nDestHeader=-1\r\n");
    TCliResult result = Run({"session=" + session, "database=" + Database(), "logfile=run.log"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr << ReadBytes(Dir / "run.log");
    EXPECT_EQ(ReadBytes(Dir / "q.tsv"), "A\tShout\r\nabcdefg\thijklmnop!\r\n");
}

TEST_F(CommandLine, QuerySessionRunsOneSelectAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT A FROM Table1; DELETE FROM Table1",
         "A source must be exactly one SELECT statement; this text holds 2."},
        {"DELETE FROM Table1", "A source must be a SELECT statement, not DELETE."},
        {"", "The source has no query text."},
    };
    for (const auto& [sql, message] : cases) {
        std::string session =
            Session("q.ulq", std::string("ConvertType=QueryToSelectFile\r\nSourceType=Query\r\n"
                                         "DestType=Csv\r\nDestFile=q.csv\r\nSql=") +
                                 sql + "\r\n");
        TCliResult result = Run({"session=" + session, "database=" + Database(), "logfile=q.log"});
        EXPECT_EQ(result.ExitCode, 1) << sql;
        EXPECT_THAT(LogLines(Dir / "q.log"), Contains(HasSubstr(message))) << sql;
        EXPECT_FALSE(std::filesystem::exists(Dir / "q.csv")) << sql;
    }
}

TEST_F(CommandLine, SimilarTablesIntoOneFileAndAllTablesIntoAFolder) {
    std::string similar = Session(
        "s.uls", "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\nDestType=Csv\r\n"
                 "SelectedItems=Table1,Table1\r\nDestFile=both.csv\r\nEncoding=UTF-8\r\n"
                 "DestDelimiter=,\r\nDestHeader=-1\r\nDestQuotedNumber=0\r\nDestQuotedBy=\"\r\n");
    TCliResult result = Run({"session=" + similar, "database=" + Database()});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    std::string rows = kTable1Csv.substr(kTable1Csv.find("\r\n") + 2);
    EXPECT_EQ(ReadBytes(Dir / "both.csv"), kTable1Csv + rows);

    std::string all = Session(
        "a.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                 "DestType=CsvSet\r\nSelectedItems=Table1,Table2,Table3,Table4\r\n"
                 "DestFolder=tables\r\nEncoding=UTF-8\r\nDestDelimiter=,\r\nDestHeader=-1\r\n");
    result = Run({"session=" + all, "database=" + Database(), "logfile=all.log"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    for (const char* table : {"Table1", "Table2", "Table3", "Table4"})
        EXPECT_TRUE(std::filesystem::exists(Dir / "tables" / (std::string(table) + ".csv")))
            << table;
    EXPECT_THAT(LogLines(Dir / "all.log"),
                IsSupersetOf({"Total 4 tables", "Converted 4 tables", "Succeeded 4 tables",
                              "Failed (partly) 0 tables", "Total Convert Records: 2"}));
}

TEST_F(CommandLine, WorkspaceRunsEachSessionAndReportsTheMissingOne) {
    std::string keys = "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                       "SourceTable=Table1\r\nEncoding=UTF-8\r\n";
    Session("one.uld", keys + "DestFile=one.csv\r\n");
    Session("two.uld", keys + "DestFile=two.csv\r\n");
    WriteBytes(Dir / "work.txt", "one.uld\r\nmissing.uld\r\ntwo.uld\r\n");
    TCliResult result = Run({"workspace=work.txt", "database=" + Database(), "logfile=w.log"});
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    EXPECT_TRUE(std::filesystem::exists(Dir / "one.csv"));
    EXPECT_TRUE(std::filesystem::exists(Dir / "two.csv"));
    EXPECT_THAT(LogLines(Dir / "w.log"),
                Contains("[error]\tsession file: missing.uld not exists."));
}

TEST_F(CommandLine, SqlFileRunsSelects) {
    WriteBytes(Dir / "read.sql", "SELECT * FROM Table1;\r\nSELECT A FROM Table1 WHERE C = 2;\r\n");
    TCliResult result = Run({"sql=read.sql", "database=" + Database(), "logfile=s.log"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_THAT(
        LogLines(Dir / "s.log"),
        IsSupersetOf({"[info]\tstart execute sql.", "[info]\t2 row(s): SELECT * FROM Table1",
                      "[info]\t1 row(s): SELECT A FROM Table1 WHERE C = 2",
                      "[info]\tend execute sql."}));
}

TEST_F(CommandLine, SqlFileDeletesRowsInPlaceAndStopsAtTheFailingStatement) {
    const auto database = Dir / "changed.mdb";
    std::filesystem::copy_file(Database(), database);
    WriteBytes(Dir / "change.sql", "DELETE FROM Table1 WHERE A = 'a';\r\n"
                                   "DELETE FROM NoSuchTable;\r\n"
                                   "DELETE FROM Table1;\r\n");
    TCliResult result =
        Run({"source_sql=change.sql", "database=" + database.string(), "logfile=d.log"});
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    EXPECT_THAT(LogLines(Dir / "d.log"),
                Contains(HasSubstr("The table \"NoSuchTable\" does not exist. (statement: "
                                   "DELETE FROM NoSuchTable) (line 2 of the script)")));
    EXPECT_FALSE(std::filesystem::exists(Dir / "changed.mdb.bak"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "changed.mdb-journal"));
    WriteBytes(Dir / "count.sql", "SELECT A FROM Table1;\r\n");
    result = Run({"sql=count.sql", "database=" + database.string(), "logfile=c.log"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_THAT(LogLines(Dir / "c.log"), Contains("[info]\t1 row(s): SELECT A FROM Table1"));
}

TEST_F(CommandLine, LogonComesFromParametersOrTheSessionFile) {
    std::string keys = "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                       "SourceTable=Table1\r\nDestFile=x.csv\r\n";
    std::string withLogon =
        Session("logon.uld", keys + "[SourceDB]\r\nDatabase=" + Database() + "\r\n");
    EXPECT_EQ(Run({"session=" + withLogon, "logfile=a.log"}).ExitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(Dir / "x.csv"));

    std::string without = Session("plain.uld", keys);
    TCliResult none = Run({"session=" + without, "logfile=b.log"});
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_THAT(LogLines(Dir / "b.log"),
                ElementsAre("[error]\tCan not logon Source DB, no cmd params, no ini values."));

    TCliResult wrong = Run({"session=" + without, "database=/no/such.mdb", "logfile=c.log"});
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_THAT(LogLines(Dir / "c.log"),
                ElementsAre(HasSubstr("Can not via cmd login database /no/such.mdb. ")));
}

TEST_F(CommandLine, PasswordProtectedDatabase) {
    TABULEX_NEEDS_FIXTURES();
    std::string keys = "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                       "SourceTable=Table1\r\nDestFile=p.csv\r\n";
    std::string session = Session("p.uld", keys);
    std::string db = Fixture("password/V2003_with-password.mdb").string();
    EXPECT_EQ(Run({"session=" + session, "database=" + db, "logfile=p.log"}).ExitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(Dir / "p.csv"));
    EXPECT_EQ(Run({"session=" + session, "database=" + db, "password=password"}).ExitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(Dir / "p.csv"));
    // The password never reaches the log.
    EXPECT_EQ(ReadBytes(Dir / "p.log").find("password="), std::string::npos);
}

TEST_F(CommandLine, UsageAndIoErrorsHaveTheirExitCodes) {
    std::string keys = "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                       "SourceTable=Table1\r\nDestFile=x.csv\r\n";
    Session("bad.ULD", keys);
    TCliResult invalid = Run({"session=bad.ULD", "database=" + Database(), "logfile=i.log"});
    EXPECT_EQ(invalid.ExitCode, 2);
    EXPECT_THAT(LogLines(Dir / "i.log"), Contains("[error]\tinvalid session file: bad.ULD"));

    std::string good = Session("good.uld", keys);
    TCliResult io = Run({"session=" + good, "database=" + Database(), "logfile=/no/dir/x.log"});
    EXPECT_EQ(io.ExitCode, 3);
    EXPECT_THAT(io.Stderr, HasSubstr("cannot write the log file \"/no/dir/x.log\""));
    EXPECT_THAT(io.Stderr, HasSubstr("] End Convert"));
    EXPECT_TRUE(std::filesystem::exists(Dir / "x.csv"));

    TCliResult noArgs = Run({});
    EXPECT_EQ(noArgs.ExitCode, 0);
    EXPECT_THAT(noArgs.Stderr, HasSubstr("usage: tabulex database=FILE table=NAME dest=FILE"));
}

} // namespace
} // namespace tabulex::test
