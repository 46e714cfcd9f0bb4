// A one-table session whose "Fields" list the columns in another order than the database
// gives them: every format writes each value under its own column's name, in the Fields
// order, as programs nobody here wrote read it back.
#include "e2e/E2eSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

//! Writes CSV IN with its columns in the order of the names given (joined by ",") to OUT.
const char* const kReorder = R"PY(
import csv, sys
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    rows = list(csv.reader(f))
order = [rows[0].index(name) for name in sys.argv[3].split(',')]
with open(sys.argv[2], 'w', encoding='utf-8', newline='') as f:
    csv.writer(f).writerows([[row[i] for i in order] for row in rows])
)PY";

// Fixture for the column-order tests. SetUp finds Table1 and writes a reference CSV with Table1's
// columns in reverse order. Each test then calls Export, which lists the same reversed order in
// the session's Fields key, and compares what an outside reader gets back with that reference.
class ExportColumnOrder : public ::testing::Test {
protected:
    void SetUp() override {
        Database = TestTables();
        for (const TE2eTable& table : E2eTables(Database))
            if (table.Name == "Table1")
                Table = table;
        // When no user table is named Table1, Table keeps its empty default Name, and this fatal
        // failure stops the test before any export runs.
        ASSERT_EQ(Table.Name, "Table1");
        // The session was made against another reader: the last column first, and so on.
        Reversed = Table;
        // Columns and Types are reversed together, so ValueClasses(Reversed) still pairs each
        // class with its own column. For example, columns A,B,C of types int,text,date become
        // C,B,A with date,text,int.
        std::reverse(Reversed.Columns.begin(), Reversed.Columns.end());
        std::reverse(Reversed.Types.begin(), Reversed.Types.end());
        // The reference starts as a CSV export in database order, written as Work/csv/Table1.csv.
        // The reorder step below reads it from there.
        TE2eRun csv = ExportCsv(Work.Path(), Database, {Table}, Work / "csv");
        ASSERT_EQ(csv.Status, 0) << csv.Output << csv.Log;
        WriteBytes(Work / "reorder.py", kReorder);
        Reference = Work / "reference.csv";
        // kReorder writes the header row and every data row with their fields moved into the
        // reversed order. A name missing from the header makes index() raise, so Python exits
        // nonzero and the check below fails.
        auto [status, output] =
            Shell(std::string(E2ePython()) + " " + Sh((Work / "reorder.py").string()) + " " +
                  Sh((Work / "csv" / "Table1.csv").string()) + " " + Sh(Reference.string()) + " " +
                  Sh(Join(Reversed.Columns, ",")));
        ASSERT_EQ(status, 0) << output;
    }

    //! Runs a one-table session of the destination type into file with the reversed Fields.
    void Export(const std::string& destType, const std::filesystem::path& file,
                const std::string& keys) {
        // Fields joins the reversed names with "|" and puts "###" after each name. For columns
        // C,B,A this gives "C###|B###|A###".
        std::string fields;
        for (const std::string& name : Reversed.Columns)
            fields += (fields.empty() ? "" : "|") + name + "###";
        // The session and log are named by destType. The Excel test reuses "Excel.uld" for both of
        // its files, overwriting it each time.
        const auto session = Work / (destType + ".uld");
        // keys must end in CR LF, because they are written directly before the Fields line.
        WriteBytes(session, "[Unload]\r\nConvertType=TableToSelectFile\r\nSourceType=Table\r\n"
                            "DestType=" +
                                destType + "\r\nSourceTable=Table1\r\nDestFile=" + file.string() +
                                "\r\nEncoding=UTF-8\r\n" + keys + "Fields=" + fields + "\r\n");
        auto [status, output] = Shell(Sh(TABULEX_BINARY) + " " + Sh("session=" + session.string()) +
                                      " " + Sh("database=" + Database.string()) + " " +
                                      Sh("logfile=" + (Work / (destType + ".log")).string()));
        // The log is read only on failure, to explain a nonzero status.
        ASSERT_EQ(status, 0) << output << ReadBytes(Work / (destType + ".log"));
    }

    // Work holds every file of one test: the CSV export, the reference, the sessions, the logs and
    // the outputs.
    TTempDir Work;
    std::filesystem::path Database;
    TE2eTable Table;
    TE2eTable Reversed;
    std::filesystem::path Reference;
};

// The json, xml and html comparisons check the names of each row against the reference's reversed
// header, in row order. All four comparisons run in one Python process.
TEST_F(ExportColumnOrder, TextJsonXmlAndHtmlWriteEachValueUnderItsName) {
    TABULEX_NEEDS_FIXTURES();
    TComparisons comparisons(Work.Path());
    // These are ExportCsv's keys, so the quoting and header match the reference's.
    ASSERT_NO_FATAL_FAILURE(Export("Csv", Work / "out.csv",
                                   "DestDelimiter=,\r\nDestQuotedBy=\"\r\nDestHeader=-1\r\n"
                                   "DestReplaceCRLF=0\r\n"));
    // "table" compares the rows as a sorted set, but the header must still equal the reversed
    // header.
    comparisons.Add("csv", "table", Reference, Work / "out.csv", ValueClasses(Reversed));
    ASSERT_NO_FATAL_FAILURE(Export("Json", Work / "out.json", {}));
    comparisons.Add("json", "json", Reference, Work / "out.json", ValueClasses(Reversed));
    ASSERT_NO_FATAL_FAILURE(Export("Xml", Work / "out.xml", {}));
    comparisons.Add("xml", "xml", Reference, Work / "out.xml", ValueClasses(Reversed));
    ASSERT_NO_FATAL_FAILURE(Export("Html", Work / "out.html", {}));
    comparisons.Add("html", "html", Reference, Work / "out.html", ValueClasses(Reversed));
    comparisons.ExpectAllSame();
}

// The two workbooks differ only in the file extension. No FileType key is written.
TEST_F(ExportColumnOrder, WorkbooksWriteEachValueUnderItsName) {
    TABULEX_NEEDS_FIXTURES();
    const std::string compare =
        std::string(TABULEX_SOURCE_DIR) + "/tests/e2e/compare_workbook_with_csv.py";
    for (const char* extension : {".xlsx", ".xls"}) {
        const auto file = Work / (std::string("out") + extension);
        ASSERT_NO_FATAL_FAILURE(Export("Excel", file, {}));
        // The workbook passes only when the script exits 0 and prints nothing.
        auto [status, differences] = Shell(std::string(E2ePython()) + " " + Sh(compare) + " " +
                                           Sh(Reference.string()) + " " + Sh(file.string()));
        EXPECT_EQ(status, 0) << extension << "\n" << differences;
        EXPECT_EQ(differences, "") << extension;
    }
}

// The table is created with its columns in reversed order and no types, so each value must land in
// the column of its own name.
TEST_F(ExportColumnOrder, SqlScriptLoadsEachValueIntoItsColumn) {
    TABULEX_NEEDS_FIXTURES();
    ASSERT_NO_FATAL_FAILURE(
        Export("Sql", Work / "out.sql", "DestDBType=SQLite\r\nDestMode=Insert\r\n"));
    // For reversed columns C,B,A this builds create table "Table1" ("C", "B", "A").
    std::string create = "create table \"Table1\" (";
    for (std::size_t i = 0; i < Reversed.Columns.size(); ++i)
        create += (i ? ", \"" : "\"") + Reversed.Columns[i] + "\"";
    // .read loads the script. .once then sends only the next query's CSV output, with its header,
    // to loaded.csv.
    WriteBytes(Work / "load.commands", create + ");\n.read '" + (Work / "out.sql").string() +
                                           "'\n.headers on\n.mode csv\n.once '" +
                                           (Work / "loaded.csv").string() +
                                           "'\nselect * from \"Table1\";\n");
    // With -bail, the first failing statement stops sqlite3 with a nonzero status.
    auto [status, output] = Shell("sqlite3 -bail " + Sh((Work / "load.sqlite").string()) + " < " +
                                  Sh((Work / "load.commands").string()));
    ASSERT_EQ(status, 0) << output;
    TComparisons comparisons(Work.Path());
    comparisons.Add("sql", "table", Reference, Work / "loaded.csv", ValueClasses(Reversed));
    comparisons.ExpectAllSame();
}

} // namespace
} // namespace tabulex::test::e2e
