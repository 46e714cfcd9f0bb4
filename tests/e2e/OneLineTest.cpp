// One-line runs: a table, a query or tables exported from parameters alone, the database
// listed, and the usage errors of a command line. They run on the sample database the build
// makes, so a clone of the project alone tests them.
#include "e2e/CliSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

using ::testing::HasSubstr;

class OneLine : public ::testing::Test {
protected:
    // Runs the binary with Dir as its working directory, so relative dest=, destfolder=, logfile=
    // and session paths all resolve inside the temporary folder.
    TCliResult Run(std::vector<std::string> arguments) { return RunTabulex(arguments, Dir.Path()); }
    static std::string Sample() { return TABULEX_SAMPLE_DATABASE; }
    // The database= argument for the sample database; the tests put it before or after the other
    // arguments, and both placements are expected to work.
    std::string Database() const { return "database=" + Sample(); }
    // Writes an [Unload] header followed by the given keys into Dir, then returns a session=
    // argument naming that file by its full path. Each key line should already end in CR LF, as
    // the header does.
    std::string Session(const std::string& name, const std::string& keys) {
        WriteBytes(Dir / name, "[Unload]\r\n" + keys);
        return "session=" + (Dir / name).string();
    }
    //! Every file below a folder, by relative name, with its bytes.
    std::map<std::string, std::string> Files(const std::string& folder) const {
        // Keys are paths relative to the folder, so two exports into out/ compare equal wherever
        // Dir lives. std::map keeps them sorted, so == compares names and bytes in a fixed order.
        // recursive_directory_iterator throws if the folder does not exist.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir / folder))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), Dir / folder).string()] =
                    ReadBytes(entry.path());
        return files;
    }

    TTempDir Dir;
};

//! A one-line run and the session file that says the same; both write below out/.
struct TEquivalentCase {
    // Arguments of the one-line run without database=, which the loop appends. The first two
    // entries form the failure label, so each case needs at least two.
    std::vector<std::string> OneLine;
    // Name of the session file inside Dir; a name used again simply overwrites the earlier case's
    // file.
    std::string SessionName;
    // Keys written after the [Unload] header, each line ended by CR LF.
    std::string Keys;
};

// For each case, runs the one-line form and snapshots everything below out/. It then deletes out/,
// runs the equivalent session, and requires the identical set of files, byte for byte.
TEST_F(OneLine, WritesWhatTheSameSessionFileWrites) {
    // The pairs show how parameters map to keys. header=yes and header=1 both give DestHeader=-1,
    // and encoding=utf-16 gives Encoding=Unicode. A newline inside query= appears in Sql as
    // {<br>}, and tables=all expands to Customers,Products,Orders,OrderLines. format=jsonl adds
    // JsonFormat=JSON Lines, a repeated table stays repeated in SelectedItems, and .htm maps to
    // Html.
    const TEquivalentCase cases[] = {
        {{"table=Customers", "dest=out/customers.csv"},
         "t.uld",
         "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
         "SourceTable=Customers\r\nDestFile=out/customers.csv\r\n"},
        {{"table=Orders", "dest=out/orders.txt", "delimiter=;", "quote='", "header=yes",
          "encoding=utf-16"},
         "t.uld",
         "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Txt\r\n"
         "SourceTable=Orders\r\nDestFile=out/orders.txt\r\nDestDelimiter=;\r\n"
         "DestQuotedBy='\r\nDestHeader=-1\r\nEncoding=Unicode\r\n"},
        {{"query=SELECT Name, City FROM Customers\nWHERE Active ORDER BY Code",
          "dest=out/active.xml"},
         "q.ulq",
         "ConvertType=QueryToSelectFile\r\nSourceType=Query\r\nDestType=Xml\r\n"
         "Sql=SELECT Name, City FROM Customers{<br>}WHERE Active ORDER BY Code\r\n"
         "DestFile=out/active.xml\r\n"},
        {{"tables=all", "destfolder=out", "format=json"},
         "a.ula",
         "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\nDestType=JsonSet\r\n"
         "SelectedItems=Customers,Products,Orders,OrderLines\r\nDestFolder=out\r\n"},
        {{"tables=Products,Orders", "destfolder=out", "format=jsonl"},
         "a.ula",
         "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\nDestType=JsonSet\r\n"
         "SelectedItems=Products,Orders\r\nDestFolder=out\r\nJsonFormat=JSON Lines\r\n"},
        {{"tables=Orders,Orders", "dest=out/both.tsv", "header=1"},
         "s.uls",
         "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\nDestType=Tsv\r\n"
         "SelectedItems=Orders,Orders\r\nDestFile=out/both.tsv\r\nDestHeader=-1\r\n"},
        {{"table=Products", "dest=out/p.sql", "dialect=postgres", "mode=insert"},
         "t.uld",
         "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Sql\r\n"
         "SourceTable=Products\r\nDestFile=out/p.sql\r\nDestDBType=PostgreSQL\r\n"
         "DestMode=Insert\r\n"},
        {{"table=Products", "dest=out/p.htm"},
         "t.uld",
         "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Html\r\n"
         "SourceTable=Products\r\nDestFile=out/p.htm\r\n"},
        {{"tables=Customers,Products", "destfolder=out", "format=xls", "sheet=Data"},
         "a.ula",
         "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\nDestType=ExcelSet\r\n"
         "SelectedItems=Customers,Products\r\nDestFolder=out\r\nFileType=xls\r\n"
         "SheetName=Data\r\n"},
    };
    for (const TEquivalentCase& c : cases) {
        // Uses front() and [1], so every case in the table has at least two arguments.
        const std::string label = c.OneLine.front() + " " + c.OneLine[1];
        std::vector<std::string> arguments = c.OneLine;
        arguments.push_back(Database());
        TCliResult oneLine = Run(arguments);
        ASSERT_EQ(oneLine.ExitCode, 0) << label << ": " << oneLine.Stderr;
        const auto written = Files("out");
        // Without this check, two runs that wrote nothing would compare equal and the case would
        // pass.
        ASSERT_FALSE(written.empty()) << label;
        // Clearing out/ between the runs makes sure the session run's files are its own, not
        // leftovers of the one-line run.
        std::filesystem::remove_all(Dir / "out");
        TCliResult session = Run({Session(c.SessionName, c.Keys), Database()});
        ASSERT_EQ(session.ExitCode, 0) << label << ": " << session.Stderr;
        EXPECT_EQ(Files("out"), written) << label;
        // Leaves out/ empty for the next case; Files would throw if the session run had written
        // nothing there.
        std::filesystem::remove_all(Dir / "out");
    }
}

TEST_F(OneLine, QueryToAWorkbookHoldsWhatTheSameSessionWrites) {
    // A workbook's package stamps the time it was written, so the cells are compared.
    const std::string sql = "SELECT * FROM Orders WHERE Freight > 10";
    // Both workbooks go to the root of Dir rather than below out/.
    ASSERT_EQ(Run({Database(), "query=" + sql, "dest=one.xlsx"}).ExitCode, 0);
    ASSERT_EQ(Run({Database(), Session("q.ulq", "ConvertType=QueryToSelectFile\r\nSourceType=Query"
                                                "\r\nDestType=Excel\r\nSql=" +
                                                    sql + "\r\nDestFile=two.xlsx\r\n")})
                  .ExitCode,
              0);
    // Prefix of a shell command: Python loads the workbook named by sys.argv[1] and prints the
    // active sheet as a list of row lists. The quoted path is appended after the trailing space.
    const std::string dump = "/usr/bin/python3 -c 'import openpyxl,sys; "
                             "print([[c.value for c in r] for r in "
                             "openpyxl.load_workbook(sys.argv[1]).active.iter_rows()])' ";
    const TCommandResult one = RunCommand(dump + ShellQuote((Dir / "one.xlsx").string()));
    const TCommandResult two = RunCommand(dump + ShellQuote((Dir / "two.xlsx").string()));
    ASSERT_EQ(one.Status, 0);
    // A header cell in the dump shows the dump holds real rows, so the equality below compares
    // cells and not two empty outputs.
    EXPECT_THAT(one.Output, HasSubstr("'OrderId'"));
    EXPECT_EQ(one.Output, two.Output);
}

TEST_F(OneLine, FoldersOfJsonLinesGetTheirExtension) {
    // In a destfolder= run, format=jsonl names each table's file with .jsonl, e.g.
    // out/Products.jsonl.
    ASSERT_EQ(Run({Database(), "tables=Products", "destfolder=out", "format=jsonl"}).ExitCode, 0);
    const std::string text = ReadBytes(Dir / "out/Products.jsonl");
    // Opening with {" rather than [ shows the file is a sequence of objects, not one JSON array.
    ASSERT_THAT(text, ::testing::StartsWith("{\""));
    // One object a line, each line ended by CR LF as every line a writer makes.
    EXPECT_THAT(text, ::testing::EndsWith("}\r\n"));
}

TEST_F(OneLine, TablesIntoOneFileAreNamedAfterTheirSet) {
    // Table3 and Table4 share "Table": the root, array, target table and sheet take that
    // name, not the first table's.
    const std::string database = "database=" + TestTables().string();
    // Each case holds extra options and a substring the written file must contain. The file name
    // is taken from the first option with its five-character dest= prefix removed, so dest= must
    // come first.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"dest=set.xml"}, "<Tables>\r\n</Tables>"},
        {{"dest=set.json"}, "\"Table\":"},
        {{"dest=set.sql", "dialect=sqlite"}, "delete from [Table];"},
    };
    for (const auto& [options, expected] : cases) {
        std::vector<std::string> arguments = {database, "tables=Table3,Table4"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        TCliResult result = Run(arguments);
        ASSERT_EQ(result.ExitCode, 0) << options.front() << ": " << result.Stderr;
        // substr(5) drops "dest=", leaving the path relative to Dir.
        EXPECT_THAT(ReadBytes(Dir / options.front().substr(5)), HasSubstr(expected))
            << options.front();
    }
    // Prints the workbook's sheet names as a Python list, e.g. ['Table'] followed by a newline.
    const std::string sheets = "/usr/bin/python3 -c 'import openpyxl,sys; "
                               "print(openpyxl.load_workbook(sys.argv[1]).sheetnames)' ";
    ASSERT_EQ(Run({database, "tables=Table3,Table4", "dest=set.xlsx"}).ExitCode, 0);
    // Both tables land on a single sheet named after their shared set name.
    EXPECT_EQ(RunCommand(sheets + ShellQuote((Dir / "set.xlsx").string())).Output, "['Table']\n");
    // A name the command line gives is kept.
    ASSERT_EQ(Run({database, "tables=Table3,Table4", "dest=named.xlsx", "sheet=Mine"}).ExitCode, 0);
    EXPECT_EQ(RunCommand(sheets + ShellQuote((Dir / "named.xlsx").string())).Output, "['Mine']\n");
}

TEST_F(OneLine, DashWritesToStandardOutput) {
    // The same export written to a file gives the reference bytes for the dash run.
    ASSERT_EQ(Run({Database(), "table=Customers", "dest=file.csv", "header=yes"}).ExitCode, 0);
    // Runs through a shell instead of RunTabulex so that dest=- writes to a pipe; cat passes the
    // bytes on unchanged to the captured output.
    const TCommandResult piped =
        RunCommand("cd " + ShellQuote(Dir.Path().string()) + " && " + ShellQuote(TABULEX_BINARY) +
                   " " + ShellQuote(Database()) + " table=Customers dest=- header=yes | cat");
    EXPECT_EQ(piped.Status, 0);
    EXPECT_EQ(piped.Output, ReadBytes(Dir / "file.csv"));
    // The sample's notes hold the CR LF Access stores, which delimited text turns into a blank.
    EXPECT_THAT(piped.Output, HasSubstr("Line one Line two"));
}

TEST_F(OneLine, SavedSessionRunsAloneAndWritesTheSame) {
    TCliResult first = Run({Database(), "query=SELECT Code, Name FROM Customers ORDER BY Code",
                            "dest=codes.csv", "savesession=codes.ulq", "header=yes"});
    ASSERT_EQ(first.ExitCode, 0) << first.Stderr;
    // Masking with perms::all drops special bits; the saved session must be readable and writable
    // by its owner alone (mode 0600).
    EXPECT_EQ(std::filesystem::status(Dir / "codes.ulq").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A separate working directory, so the relative DestFile of the saved session resolves there
    // and cannot collide with the first run's codes.csv.
    std::filesystem::create_directory(Dir / "again");
    // No database= this time: the saved session logs on by itself.
    TCliResult again = RunTabulex({"session=" + (Dir / "codes.ulq").string()}, Dir / "again");
    ASSERT_EQ(again.ExitCode, 0) << again.Stderr;
    // The saved DestFile was relative: it resolved against again/, and the rows match the first
    // run's file exactly.
    EXPECT_EQ(ReadBytes(Dir / "again/codes.csv"), ReadBytes(Dir / "codes.csv"));
}

TEST_F(OneLine, ListsTablesAndColumns) {
    // This run only proves listing succeeds with a log file; the listing text is captured from a
    // second run through the shell.
    TCliResult tables = Run({Database(), "list=tables", "logfile=run.log"});
    ASSERT_EQ(tables.ExitCode, 0) << tables.Stderr;
    const TCommandResult text =
        RunCommand("cd " + ShellQuote(Dir.Path().string()) + " && " + ShellQuote(TABULEX_BINARY) +
                   " " + ShellQuote(Database()) + " list=tables");
    // Each listed line is tab-separated: name, kind, then a number, here 7 for Customers.
    EXPECT_THAT(text.Output, HasSubstr("Customers\ttable\t7\n"));
    EXPECT_THAT(text.Output, HasSubstr("OrderLines\ttable\t"));
    // The JSON column list is parsed by Python, which prints the first column's name and type and
    // the second column's required flag.
    const TCommandResult columns = RunCommand(
        ShellQuote(TABULEX_BINARY) + " " + ShellQuote(Database()) +
        " list=columns table=Customers format=json | /usr/bin/python3 -c 'import json,sys; "
        "c=json.load(sys.stdin); print(c[0][\"name\"], c[0][\"type\"], c[1][\"required\"])'");
    // Python prints a JSON true as True, hence the capitalised word.
    EXPECT_EQ(columns.Output, "CustomerId COUNTER True\n");
}

TEST_F(OneLine, ListsEveryFileVersion) {
    TABULEX_NEEDS_FIXTURES();
    // Each fixture pairs with a line its text listing must contain. The query fixture is matched
    // only by the kind and count, because its first line starts with the query's name.
    const std::pair<const char*, const char*> cases[] = {
        {"V1997/test.mdb", "Table1\ttable\t2\n"},
        {"V2003/test.mdb", "Table1\ttable\t2\n"},
        {"V2010/test.accdb", "Table1\ttable\t2\n"},
        {"queries/queryTestV2010.accdb", "\tSelect query\t0\n"},
    };
    for (const auto& [file, line] : cases) {
        const TCommandResult listed =
            RunCommand(ShellQuote(TABULEX_BINARY) + " " +
                       ShellQuote("database=" + Fixture(file).string()) + " list=tables");
        EXPECT_EQ(listed.Status, 0) << file;
        EXPECT_THAT(listed.Output, HasSubstr(line)) << file;
        // The JSON listing must parse and hold at least one entry; Python prints True when its
        // length is above zero.
        const TCommandResult json = RunCommand(
            ShellQuote(TABULEX_BINARY) + " " + ShellQuote("database=" + Fixture(file).string()) +
            " list=tables format=json | /usr/bin/python3 -c 'import json,sys; "
            "print(len(json.load(sys.stdin)) > 0)'");
        EXPECT_EQ(json.Output, "True\n") << file;
    }
}

TEST_F(OneLine, UsageErrorsNameWhatIsWrong) {
    // Each case pairs bad arguments with the message stderr must contain. The cases cover an
    // unknown name, an argument without '=', a repeated name, an unknown format or extension, and
    // a missing or conflicting source or destination. They also cover options that do not apply to
    // the chosen format and values outside each option's accepted set.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"table=Customers", "dest=x.csv", "colour=red"}, "unknown parameter: colour"},
        {{"table=Customers", "dest=x.csv", "stray"}, "not a name=value parameter: stray"},
        {{"table=Customers", "dest=x.csv", "table=Orders"}, "parameter given twice: table"},
        {{"table=Customers", "dest=x.csv", "format=pdf"}, "format=pdf: unknown format"},
        {{"table=Customers", "dest=x.dat"}, "dest=x.dat: cannot tell the format"},
        {{"table=Customers"}, "give one of dest=FILE"},
        {{"table=Customers", "query=SELECT 1", "dest=x.csv"}, "give one of table=NAME"},
        {{"table=Customers", "destfolder=out"}, "destfolder= goes with tables="},
        {{"table=Customers", "dest=x.csv", "sheet=S"}, "sheet= does not apply to csv files"},
        {{"table=Customers", "dest=x.xlsx", "encoding=UTF-8"},
         "encoding= does not apply to xlsx files"},
        {{"table=Customers", "dest=x.json", "delimiter=;"},
         "delimiter= does not apply to json files"},
        {{"table=Customers", "dest=x.tsv", "dialect=MySQL"},
         "dialect= does not apply to tsv files"},
        {{"table=Customers", "dest=x.html", "mode=Insert"}, "mode= does not apply to html files"},
        {{"table=Customers", "dest=x.sql", "dialect=cobol"}, "dialect=cobol: unknown dialect"},
        {{"table=Customers", "dest=x.sql", "mode=merge"}, "mode=merge: use Insert"},
        {{"table=Customers", "dest=x.csv", "header=perhaps"}, "header=perhaps: use yes or no"},
        {{"table=Customers", "dest=x.csv", "encoding=ebcdic"}, "encoding=ebcdic: Unknown"},
        {{"list=views"}, "list=views: use list=tables or list=columns"},
        {{"list=columns"}, "list=columns needs table=NAME"},
    };
    for (const auto& [arguments, message] : cases) {
        std::vector<std::string> withDatabase = arguments;
        // Every case gets database= appended, so the error comes from the case's own arguments and
        // not from a missing database.
        withDatabase.push_back(Database());
        TCliResult result = Run(withDatabase);
        // Usage errors exit with 2, which is distinct from the exit code 1 of a run that fails
        // while working.
        EXPECT_EQ(result.ExitCode, 2) << message;
        EXPECT_THAT(result.Stderr, HasSubstr(message));
    }
    TCliResult noDatabase = Run({"table=Customers", "dest=x.csv"});
    EXPECT_EQ(noDatabase.ExitCode, 2);
    EXPECT_THAT(noDatabase.Stderr, HasSubstr("database=FILE is missing"));
    // Argument checking fails before anything is written, so no x.csv appears.
    EXPECT_FALSE(std::filesystem::exists(Dir / "x.csv"));
}

TEST_F(OneLine, ACommandLineThatNamesNoRunIsAUsageError) {
    // None of these names starts a run. The unknown names are reported in the order given;
    // database= is not among them, being known.
    TCliResult typo = Run({"sesion=ok.uld", "sqlfile=x.sql", Database(), "pasword=secret"});
    EXPECT_EQ(typo.ExitCode, 2);
    EXPECT_THAT(typo.Stderr, HasSubstr("not understood: sesion sqlfile pasword"));
    // The value given to the misspelt password parameter must never be echoed back on stderr.
    EXPECT_THAT(typo.Stderr, ::testing::Not(HasSubstr("secret")));
    // Both help spellings exit 0 and print the usage text, which includes savesession=FILE.
    for (const char* help : {"--help", "-h"}) {
        const TCommandResult shown = RunCommand(ShellQuote(TABULEX_BINARY) + " " + help);
        EXPECT_EQ(shown.Status, 0);
        EXPECT_THAT(shown.Output, HasSubstr("savesession=FILE"));
    }
    const TCommandResult version = RunCommand(ShellQuote(TABULEX_BINARY) + " -V");
    // TABULEX_VERSION is a string literal joined to the others at compile time; the expected
    // output is exactly "tabulex", a space, the version and a newline.
    EXPECT_EQ(version.Output, "tabulex " TABULEX_VERSION "\n");
}

TEST_F(OneLine, NeverWritesOverItsOwnInputs) {
    // A private copy of the sample, so its bytes can be compared after runs that try to write over
    // it.
    std::filesystem::copy_file(Sample(), Dir / "shop.accdb");
    const std::string database = "database=" + (Dir / "shop.accdb").string();
    const std::string before = ReadBytes(Dir / "shop.accdb");
    // A session whose DestFile is the database itself. Its file t.uld is also an input of the
    // runs, and a later case targets it.
    const std::string session =
        Session("t.uld", "SourceTable=Customers\r\nDestFile=shop.accdb\r\n");
    // The cases are, in order: dest= is the database, the session's DestFile is the database,
    // logfile= is the database, and logfile= is the session file. Each is refused as a file this
    // run reads.
    const std::vector<std::string> cases[] = {
        {database, "table=Customers", "dest=shop.accdb", "format=csv"},
        {database, session},
        {database, "table=Customers", "dest=x.csv", "logfile=shop.accdb"},
        {database, session, "logfile=t.uld"},
    };
    for (const auto& arguments : cases) {
        TCliResult result = Run(arguments);
        // The last argument is the one that differs between cases, so it labels the failure.
        EXPECT_NE(result.ExitCode, 0) << arguments.back();
        EXPECT_THAT(result.Stderr, HasSubstr("this run reads")) << arguments.back();
        EXPECT_EQ(ReadBytes(Dir / "shop.accdb"), before) << arguments.back();
    }
    // The session file keeps its exact bytes, so logfile=t.uld never opened it for writing.
    EXPECT_EQ(ReadBytes(Dir / "t.uld"),
              "[Unload]\r\nSourceTable=Customers\r\nDestFile=shop.accdb\r\n");
    // No backup of the database appears, so no replacement of it was even begun.
    EXPECT_FALSE(std::filesystem::exists(Dir / "shop.accdb.bak"));
}

TEST_F(OneLine, FailuresWithoutALogFileAreSaidOnStderr) {
    WriteBytes(Dir / "bad.sql", "SELECT * FROM NoSuchTable;\r\n");
    // A sql= file whose statement names a table that does not exist: the run fails with exit 1 and
    // names the table on stderr, since no log file was given.
    TCliResult sql = Run({Database(), "sql=bad.sql"});
    EXPECT_EQ(sql.ExitCode, 1);
    EXPECT_THAT(sql.Stderr, HasSubstr("NoSuchTable"));
    TCliResult folder =
        Run({Database(), Session("d.uld", "ConvertType=TableToSelectFile\r\n"
                                          "SourceType=Table\r\nDestType=Csv\r\n"
                                          "SourceTable=Customers\r\nDestFile=.\r\n")});
    // DestFile=. names the working directory, so the export cannot create its file there and fails
    // with exit 1.
    EXPECT_EQ(folder.ExitCode, 1);
    EXPECT_THAT(folder.Stderr, HasSubstr("it is a directory"));
}

} // namespace
} // namespace tabulex::test
