// The CSV export, which every other format is compared with, against what Jackcess (through
// access-check --dump) reads from the same tables: the values mdb-export cannot give (Large
// Number, Date/Time Extended, calculated columns) are checked here.
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "e2e/E2eSupport.h"

#include <fstream>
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

//! The calculated-columns database with the column types Access writes into the table
//! definition of a calculated Currency or Yes/No column: a Double's. Jackcess, like Access,
//! reads the result type from the column's ResultType property.
std::filesystem::path CalculatedDatabaseWithAccessColumnTypes() {
    const std::filesystem::path made =
        std::filesystem::path(TABULEX_TEST_DATA_DIR) / "calculated-access-types-1.accdb";
    if (std::filesystem::exists(made))
        return made;
    const std::filesystem::path part = made.string() + "." + std::to_string(::getpid());
    std::filesystem::copy_file(CalculatedDatabase(), part,
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::pair<std::uint32_t, int>> numbers; // definition page, column number
    {
        const auto file = TMdbFile::Open(part.string(), {});
        const auto table = file->Table("Calculated");
        for (const char* name : {"CalcMoney", "CalcBool"})
            numbers.emplace_back(table->DefPage(),
                                 table->Columns()[table->ColumnIndex(name)].Number);
    }
    // A Jet4/ACE table definition: the column count at 45, the count of real indexes at 51,
    // then from 63 one 12-byte entry per real index and one 25-byte entry per column (type
    // at 0, number at 5).
    std::fstream io(part, std::ios::in | std::ios::out | std::ios::binary);
    for (const auto& [page, number] : numbers) {
        std::vector<unsigned char> def(4096);
        io.seekg(static_cast<std::streamoff>(page) * 4096);
        io.read(reinterpret_cast<char*>(def.data()), 4096);
        const unsigned columns = def[45] | def[46] << 8;
        const unsigned realIndexes = def[51] | def[52] << 8;
        for (unsigned c = 0; c < columns; ++c) {
            const std::size_t entry = 63 + realIndexes * 12 + c * 25;
            if ((def[entry + 5] | def[entry + 6] << 8) != number)
                continue;
            io.seekp(static_cast<std::streamoff>(page) * 4096 + entry);
            io.put(static_cast<char>(mtDouble));
        }
    }
    io.close();
    std::filesystem::rename(part, made);
    return made;
}

class IndependentReader : public ::testing::TestWithParam<const char*> {};

TEST_P(IndependentReader, CsvExportHoldsWhatJackcessReads) {
    TABULEX_NEEDS_FIXTURES();
    const std::string param = GetParam();
    const std::filesystem::path database = param == "calculated" ? CalculatedDatabase()
                                           : param == "calculated-access-types"
                                               ? CalculatedDatabaseWithAccessColumnTypes()
                                               : Fixture(param);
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
                         ::testing::Values("V2016/bigint.accdb", "V2019/extdate.accdb",
                                           "calculated", "calculated-access-types"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace tabulex::test::e2e
