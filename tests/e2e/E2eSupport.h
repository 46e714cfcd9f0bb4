#pragma once

// End-to-end checks: the built tabulex executable exports the Access fixtures through
// session files, and programs nobody here wrote read what it wrote.

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "model/FieldType.h"
#include "platform/Strings.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tabulex::test::e2e {

//! The independent Access reader (Jackcess) beside the fixtures, and its class path.
inline std::filesystem::path AccessCheckDir() {
    return FixturesDir() / ".." / ".." / "tools" / "access-check";
}

//! An Access 2010 database made once per build tree by Jackcess from a copy of the empty
//! fixture with the Java program tests/e2e/<program>.java; file is its name in the build tree
//! (a new name when the program changes).
inline std::filesystem::path JackcessDatabase(const std::string& file, const std::string& program) {
    const std::filesystem::path dir = TABULEX_TEST_DATA_DIR;
    const std::filesystem::path made = dir / file;
    if (std::filesystem::exists(made))
        return made;
    std::filesystem::create_directories(dir);
    // Several test processes may get here at once: each makes its own copy, and the rename
    // puts a complete file in place.
    const std::filesystem::path part = dir / (program + "-" + std::to_string(::getpid()) + ".part");
    std::filesystem::copy_file(Fixture("V2010/empty.accdb"), part,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(part, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    const std::string classPath = (AccessCheckDir() / "access-check.jar").string() +
                                  ":/usr/share/java/commons-lang3.jar:/usr/share/java/"
                                  "commons-logging.jar:/usr/share/java/poi.jar";
    const TCommandResult result = RunCommand(
        "java -Dorg.apache.commons.logging.Log=org.apache.commons.logging.impl.NoOpLog -cp " +
        ShellQuote(classPath) + " " +
        ShellQuote(std::string(TABULEX_SOURCE_DIR) + "/tests/e2e/" + program + ".java") + " " +
        ShellQuote(part.string()) + " 2>&1");
    if (result.Status != 0)
        throw std::runtime_error("Cannot make the database " + file + ": " + result.Output);
    std::filesystem::rename(part, made);
    return made;
}

//! An Access 2010 database whose table "Calculated" has a calculated column of every result
//! type (tests/e2e/MakeCalculatedDb.java); no Access file of that kind is among the fixtures.
inline std::filesystem::path CalculatedDatabase() {
    return JackcessDatabase("calculated-1.accdb", "MakeCalculatedDb");
}

//! An Access 2010 database whose table "Values" holds NULL texts beside empty ones, texts
//! beyond ASCII, binary values (one longer than an Excel cell holds as hex) and a time in a
//! daylight-saving gap (tests/e2e/MakeValuesDb.java).
inline std::filesystem::path ValuesDatabase() {
    return JackcessDatabase("values-1.accdb", "MakeValuesDb");
}

//! The databases every output format is checked on: two fixtures of every scalar type, the
//! Large Number and Date/Time Extended fixtures and the calculated columns above.
inline const std::vector<std::string>& E2eFixtures() {
    static const std::vector<std::string> files = {"V2003/test.mdb", "V2010/test.accdb",
                                                   "V2016/bigint.accdb", "V2019/extdate.accdb",
                                                   CalculatedDatabase().string()};
    return files;
}

//! Single-quotes an argument for /bin/sh.
inline std::string Sh(const std::string& text) {
    return ShellQuote(text);
}

//! Runs a shell command; gives its exit status and what it wrote to stdout and stderr.
inline std::pair<int, std::string> Shell(const std::string& command) {
    TCommandResult result = RunCommand("(" + command + ") 2>&1");
    return {result.Status, result.Output};
}

//! A table of a fixture as the database layer describes it.
struct TE2eTable {
    std::string Name;
    std::vector<std::string> Columns;
    std::vector<TFieldType> Types;
};

//! Every user table of a fixture database, with its column names and field types.
inline std::vector<TE2eTable> E2eTables(const std::filesystem::path& database) {
    TDbConnection connection;
    connection.SetDatabase(database.string());
    connection.Open();
    std::vector<TE2eTable> tables;
    for (const std::string& name : connection.Tables()) {
        TDbQuery query(connection);
        query.SetSql("select * from [" + name + "] where 1=0");
        query.Open();
        TE2eTable table{name, {}, {}};
        for (int i = 0; i < query.FieldCount(); ++i) {
            table.Columns.push_back(query.FieldName(i));
            table.Types.push_back(query.FieldType(i));
        }
        query.Close();
        tables.push_back(std::move(table));
    }
    return tables;
}

//! How a column's values are compared: "bool", "int", "float", "decimal", "date", "text".
inline std::string ValueClass(TFieldType type) {
    if (type == ftBoolean)
        return "bool";
    if (type == ftSmallint || type == ftInteger || type == ftAutoInc || type == ftLargeint ||
        type == ftShortint || type == ftWord || type == ftByte)
        return "int";
    if (type == ftFloat || type == ftSingle || type == ftExtended)
        return "float";
    if (type == ftBCD || type == ftFMTBcd || type == ftCurrency)
        return "decimal";
    if (IsDateTimeFieldType(type))
        return "date";
    return "text";
}

//! The value classes of a table's columns joined by ",".
inline std::string ValueClasses(const TE2eTable& table) {
    std::string classes;
    for (std::size_t i = 0; i < table.Types.size(); ++i)
        classes += (i ? "," : "") + ValueClass(table.Types[i]);
    return classes;
}

//! The "SelectedItems" text of table names: names holding a blank, comma or double quote
//! between double quotes.
inline std::string SelectedItems(const std::vector<TE2eTable>& tables) {
    std::string items;
    for (const TE2eTable& table : tables) {
        const std::string& name = table.Name;
        const bool quote = name.find_first_of(" ,\"") != std::string::npos;
        items += (items.empty() ? "" : ",") + (quote ? "\"" + name + "\"" : name);
    }
    return items;
}

//! What one run of the executable did.
struct TE2eRun {
    int Status = -1;
    std::string Output;
    std::string Log;
};

//! Writes a ".ula" session (every selected table into a file of its own in folder) of the
//! destination type with the format's own keys (lines "Key=Value" ending in CR LF), and runs
//! it with the executable on the database.
inline TE2eRun ExportTables(const std::filesystem::path& work,
                            const std::filesystem::path& database, const std::string& destType,
                            const std::vector<TE2eTable>& tables,
                            const std::filesystem::path& folder, const std::string& keys = {}) {
    const std::string name = destType + "-" + folder.filename().string();
    const std::filesystem::path session = work / (name + ".ula");
    const std::filesystem::path log = work / (name + ".log");
    WriteBytes(session, "[Unload]\r\nConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                        "DestType=" +
                            destType + "Set\r\nSelectedItems=" + SelectedItems(tables) +
                            "\r\nDestFolder=" + folder.string() + "\r\nEncoding=UTF-8\r\n" + keys);
    TE2eRun run;
    std::tie(run.Status, run.Output) =
        Shell(Sh(TABULEX_BINARY) + " " + Sh("session=" + session.string()) + " " +
              Sh("database=" + database.string()) + " " + Sh("logfile=" + log.string()));
    run.Log = ReadBytes(log);
    return run;
}

//! The CSV export of the tables: comma, double quotes, a header, line breaks kept.
inline TE2eRun ExportCsv(const std::filesystem::path& work, const std::filesystem::path& database,
                         const std::vector<TE2eTable>& tables,
                         const std::filesystem::path& folder) {
    return ExportTables(
        work, database, "Csv", tables, folder,
        "DestDelimiter=,\r\nDestQuotedBy=\"\r\nDestHeader=-1\r\nDestReplaceCRLF=0\r\n");
}

//! One fixture database exported twice, every table into a file of its own: as CSV, the
//! reference, into the folder Csv, and in the format under test into the folder Output.
struct TE2eExport {
    std::filesystem::path Database;
    std::vector<TE2eTable> Tables;
    std::string Tag; //!< the fixture's folder and name ("V2003-test"), naming the output folders
    std::filesystem::path Csv;
    std::filesystem::path Output; //!< work / (destType in lower case + "-" + Tag)
    TE2eRun Run;                  //!< the run of the format under test
};

//! Exports a fixture as CSV and with destType and keys (see ExportTables); a fixture without
//! tables or a failed run is a fatal failure, so call it in ASSERT_NO_FATAL_FAILURE.
inline void ExportFixture(const std::filesystem::path& work, const std::string& fixture,
                          const std::string& destType, const std::string& keys, TE2eExport& out) {
    out.Database = Fixture(fixture);
    out.Tables = E2eTables(out.Database);
    ASSERT_FALSE(out.Tables.empty());
    out.Tag = out.Database.parent_path().filename().string() + "-" + out.Database.stem().string();
    out.Csv = work / ("csv-" + out.Tag);
    out.Output = work / (LowerCase(destType) + "-" + out.Tag);
    TE2eRun csv = ExportCsv(work, out.Database, out.Tables, out.Csv);
    ASSERT_EQ(csv.Status, 0) << csv.Output << csv.Log;
    out.Run = ExportTables(work, out.Database, destType, out.Tables, out.Output, keys);
    ASSERT_EQ(out.Run.Status, 0) << out.Run.Output << out.Run.Log;
}

//! Debian's interpreter, which sees Debian's Python modules.
inline const char* E2ePython() {
    return "/usr/bin/python3";
}

//! Reads exports with real consumers and compares their values with the CSV export of the
//! same table. Each line of the jobs file holds, separated by tabs: a label, KIND, the CSV
//! file, the other file, the value classes joined by "," ("decimal15": a decimal to 15
//! significant digits, as a double holds it) and, optionally, a key column, a
//! key WITHOUT and a key EXTRA. KIND is "json" (Python's json module), "html" (html.parser),
//! "xml" (ElementTree) or "table" (the CSV dump of a loaded database table, compared as a set
//! of rows). Values are compared by class: Booleans as 1/0, numbers as decimals, dates as
//! date-times, texts exactly. With a key column, the expected rows lose the row whose key is
//! WITHOUT and gain a row holding only the key EXTRA. Prints per job the label, a tab and
//! "same" or what differs.
inline const char* const CompareScript = R"PY(
import csv, json, re, sys, datetime
from decimal import Decimal, InvalidOperation
from html.parser import HTMLParser
import xml.etree.ElementTree as ET

def read_csv(path):
    with open(path, encoding='utf-8', newline='') as f:
        rows = list(csv.reader(f))
    # sqlite3 writes no header for a query without rows
    return (rows[0], rows[1:]) if rows else (None, [])

def norm(cls, v):
    if v is None or v == '':
        return ''
    if cls == 'bool':
        s = str(v).strip().lower()
        if s in ('true', 't', '1', '-1', 'yes'): return '1'
        if s in ('false', 'f', '0', 'no'): return '0'
        return 'bad bool ' + s
    if cls in ('int', 'float', 'decimal', 'decimal15'):
        try:
            d = Decimal(str(v))
        except InvalidOperation:
            return 'bad number ' + str(v)
        if cls == 'decimal15':
            d = Decimal(format(d, '.15g'))
        return 'number ' + str(d.normalize() if d != 0 else Decimal(0))
    if cls == 'date':
        # A fraction counts to the microsecond: PostgreSQL keeps no more, and the seventh
        # digit of Date/Time Extended values is cut where a target cannot hold it.
        s = str(v).replace('T', ' ')
        m = re.fullmatch(r'(\d{4}-\d\d-\d\d)(?: (\d\d:\d\d:\d\d)(?:\.(\d+))?)?', s)
        if m:
            fraction = (m.group(3) or '')[:6].ljust(6, '0')
            try:
                return datetime.datetime.strptime(
                    '%s %s.%s' % (m.group(1), m.group(2) or '00:00:00', fraction),
                    '%Y-%m-%d %H:%M:%S.%f').isoformat(sep=' ')
            except ValueError:
                pass
        return 'bad date ' + s
    return str(v)

def cdata(text):
    # Large objects stand in a CDATA section on lines of their own, the closing tag indented
    m = re.fullmatch(r'\n\n(.*)\n\n *', text, re.S)
    return m.group(1) if m else text

class Cells(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag == 'td': self.cell = ''
    def handle_endtag(self, tag):
        if tag == 'td':
            self.rows[-1].append(self.cell)
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data

def compare(kind, csv_path, other_path, classes, key=None, without=None, extra=None):
    classes = classes.split(',') if classes else []
    header, expected = read_csv(csv_path)
    if kind == 'json':
        with open(other_path, encoding='utf-8') as f:
            doc = json.load(f, parse_float=Decimal)
        records = list(doc.values())[0] if isinstance(doc, dict) else doc
        if any(list(r.keys()) != header for r in records):
            return 'member names differ: %s %s' % ([list(r.keys()) for r in records][:1], header)
        got = [[r.get(n) for n in header] for r in records]
    elif kind == 'html':
        p = Cells()
        with open(other_path, encoding='utf-8') as f:
            p.feed(f.read())
        names, got = p.rows[0], p.rows[1:]
        if names != header:
            return 'header differs: %s %s' % (names, header)
    elif kind == 'xml':
        root = ET.parse(other_path).getroot()
        names = [[c.tag for c in rec] for rec in root]
        if any(n != header for n in names):
            return 'element names differ: %s %s' % (names[:1], header)
        got = [[cdata(c.text or '') for c in rec] for rec in root]
    else:
        names, got = read_csv(other_path)
        if names is not None and names != header:
            return 'header differs: %s %s' % (names, header)
        if key:
            k = header.index(key)
            expected = [r for r in expected if r[k] != without]
            expected.append([extra if i == k else '' for i in range(len(header))])
    def normalised(rows):
        return [[norm(classes[i] if i < len(classes) else 'text', v) for i, v in enumerate(r)]
                for r in rows]
    a, b = normalised(got), normalised(expected)
    if kind == 'table':
        a, b = sorted(a), sorted(b)
    if a == b:
        return 'same'
    if len(a) == len(b):
        rows = [(x, y) for x, y in zip(a, b) if x != y]
        return 'differs in %d rows, first: got %s expected %s' % (len(rows), rows[0][0], rows[0][1])
    return 'differs: got %s expected %s' % (a, b)

with open(sys.argv[1], encoding='utf-8') as jobs:
    for line in jobs.read().split('\n'):
        if not line:
            continue
        label, *args = line.split('\t')
        try:
            result = compare(*args)
        except Exception as e:
            result = 'error: %r' % e
        print(label + '\t' + result.replace('\n', ' '))
)PY";

//! Comparisons of exports with their tables' CSV exports, run together by one interpreter.
class TComparisons {
public:
    explicit TComparisons(std::filesystem::path work) : FWork(std::move(work)) {}

    //! Adds a comparison (see CompareScript) under a label.
    void Add(const std::string& label, const std::string& kind, const std::filesystem::path& csv,
             const std::filesystem::path& other, const std::string& classes,
             const std::vector<std::string>& keyArgs = {}) {
        FJobs += label + "\t" + kind + "\t" + csv.string() + "\t" + other.string() + "\t" + classes;
        for (const std::string& arg : keyArgs)
            FJobs += "\t" + arg;
        FJobs += "\n";
        FLabels.push_back(label);
    }

    //! Runs every comparison added; gives for each label "same" or what differs.
    std::vector<std::pair<std::string, std::string>> Run() const {
        WriteBytes(FWork / "compare.py", CompareScript);
        WriteBytes(FWork / "compare.jobs", FJobs);
        auto [status, output] =
            Shell(std::string(E2ePython()) + " " + Sh((FWork / "compare.py").string()) + " " +
                  Sh((FWork / "compare.jobs").string()));
        std::vector<std::pair<std::string, std::string>> results;
        std::size_t start = 0;
        for (std::size_t end; (end = output.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = output.substr(start, end - start);
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos)
                results.emplace_back("?", line);
            else
                results.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
        if (results.size() != FLabels.size())
            results.emplace_back("comparison run",
                                 "status " + std::to_string(status) + ": " + output);
        return results;
    }

    //! Runs them and expects every one to be "same".
    void ExpectAllSame() const {
        const auto results = Run();
        EXPECT_EQ(results.size(), FLabels.size());
        for (const auto& [label, result] : results)
            EXPECT_EQ(result, "same") << label;
    }

private:
    std::filesystem::path FWork;
    std::string FJobs;
    std::vector<std::string> FLabels;
};

} // namespace tabulex::test::e2e
