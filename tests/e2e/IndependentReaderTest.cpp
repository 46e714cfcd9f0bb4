// The CSV export, which every other format is compared with, against what Jackcess (through
// access-check --dump) reads from the same tables: the values mdb-export cannot give (Large
// Number, Date/Time Extended, calculated columns) are checked here.
#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test::e2e {
namespace {

//! Compares a CSV export (header, then rows) with a Jackcess dump of the same table (JSON
//! lines, column types in the schema file), value by value under each column's name. Prints
//! one line per difference.
const char* const kCompareWithDump = R"PY(
import csv, json, re, sys
from decimal import Decimal

csv_path, dump_path, schema_path = sys.argv[1:4]
with open(csv_path, encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
header, got = rows[0], rows[1:]
with open(schema_path, encoding='utf-8') as f:
    types = {c['name']: c['type'] for c in json.load(f)['columns']}
with open(dump_path, encoding='utf-8') as f:
    expected = [json.loads(line, parse_float=Decimal) for line in f if line.strip()]

def date(text):
    m = re.fullmatch(r'(\d{4})-(\d\d)-(\d\d)(?:[ T](\d\d):(\d\d)(?::(\d\d)(?:\.(\d+))?)?)?', text)
    if not m:
        return 'bad date ' + text
    y, mo, d, h, mi, s, frac = m.groups()
    return (y, mo, d, h or '00', mi or '00', s or '00', (frac or '').rstrip('0'))

def same(kind, text, value):
    if value is None:
        return text == ''
    if kind == 'BOOLEAN':
        return text.lower() == str(value).lower()
    if kind in ('FLOAT', 'DOUBLE'):
        a, b = Decimal(text), Decimal(str(value))
        return abs(a - b) <= abs(b) * Decimal('1e-14')
    if kind in ('BYTE', 'INT', 'LONG', 'BIG_INT', 'NUMERIC', 'MONEY'):
        return Decimal(text) == Decimal(str(value))
    if kind in ('SHORT_DATE_TIME', 'EXT_DATE_TIME'):
        return date(text) == date(str(value))
    return text == str(value)

if len(got) != len(expected):
    print('rows: %d, Jackcess reads %d' % (len(got), len(expected)))
if sorted(header) != sorted(types):
    print('columns: %s, Jackcess reads %s' % (header, list(types)))
for number, (row, record) in enumerate(zip(got, expected), 1):
    for name, text in zip(header, row):
        if name in record and not same(types[name], text, record[name]):
            print('row %d %s: %r, Jackcess reads %r' % (number, name, text, record[name]))
)PY";

class IndependentReader : public ::testing::TestWithParam<const char*> {};

TEST_P(IndependentReader, CsvExportHoldsWhatJackcessReads) {
    TABULEX_NEEDS_FIXTURES();
    const std::filesystem::path database = *GetParam() ? Fixture(GetParam()) : CalculatedDatabase();
    TTempDir work;
    const auto tables = E2eTables(database);
    ASSERT_FALSE(tables.empty());
    TE2eRun run = ExportCsv(work.Path(), database, tables, work / "csv");
    ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
    auto [dumped, dumpOutput] =
        Shell(Sh((AccessCheckDir() / "access-check").string()) + " " + Sh(database.string()) +
              " --dump " + Sh((work / "dump").string()));
    ASSERT_EQ(dumped, 0) << dumpOutput;
    WriteBytes(work / "compare.py", kCompareWithDump);
    for (const TE2eTable& table : tables) {
        auto [status, differences] =
            Shell(std::string(E2ePython()) + " " + Sh((work / "compare.py").string()) + " " +
                  Sh((work / "csv" / (table.Name + ".csv")).string()) + " " +
                  Sh((work / "dump" / (table.Name + ".jsonl")).string()) + " " +
                  Sh((work / "dump" / (table.Name + ".schema.json")).string()));
        EXPECT_EQ(status, 0) << differences;
        EXPECT_EQ(differences, "") << table.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, IndependentReader,
                         ::testing::Values("V2016/bigint.accdb", "V2019/extdate.accdb", ""),
                         [](const auto& info) {
                             std::string name = *info.param ? info.param : "calculated";
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace tabulex::test::e2e
