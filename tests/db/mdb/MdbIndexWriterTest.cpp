/*
 * Checks how Access indexes are written. First it compares the text sort keys of the two general
 * orders (MdbGeneralSortKey and MdbGeneral2010SortKey) with expected hex bytes, including texts
 * for which no key is made. Then it writes whole tables through TAccessFileWriter or
 * TMdbDatabaseWriter. Their indexes are checked by an Access checking tool and IndexLookup when
 * AccessCheck names one, by mdb-export, mdb-schema and mdb-reader, and by this library's own
 * reader. Utf16 and SortKey turn test strings into the bytes the key functions take and into Hex
 * text for comparing. The last tests check which indexes writing refuses or leaves out.
 */
#include "db/mdb/MdbIndexWriter.h"

#include "db/AccessFileWriter.h"
#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "db/mdb/AccessReaders.h"
#include "db/mdb/MdbDatabaseWriter.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbGeneralSort.h"
#include "db/mdb/MdbTable.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using dbtest::AccessCheck;
using dbtest::Hex;
using dbtest::IndexLookup;
using dbtest::MdbReaderDir;
using dbtest::OurRows;
using dbtest::RunCommand;
using dbtest::ShellQuote;
using test::TTempDir;

// Writes each UTF-16 code unit low byte first: u"Ab" becomes the four bytes 41 00 62 00. Each
// char16_t is taken as it stands, so a surrogate pair would pass as two units.
std::string Utf16(const std::u16string& text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Returns the key as Hex text so a failed comparison prints readable bytes. If the key function
// refuses the text, EXPECT_TRUE records the failure, but whatever the key holds is still returned.
std::string SortKey(const std::u16string& text, bool ascending = true) {
    std::string key;
    EXPECT_TRUE(MdbGeneralSortKey(Utf16(text), ascending, key));
    return Hex(key);
}

TEST(AccessGeneralSort, KeysIgnoreCaseAndRefuseCharactersOfUnknownWeight) {
    struct TCase {
        std::u16string Text;
        const char* Key;
    };
    // An empty text still gets a key of its own. "Ab" and "aB" must give the same bytes, so letter
    // case has no effect on the key.
    const TCase cases[] = {
        {u"", "01 00"},
        {u"Ab", "4A 4C 01 00"},
        {u"aB", "4A 4C 01 00"},
        {u"10 z_~\"", "38 36 07 78 2B 03 2B 0F 0A 01 00"},
    };
    // Each case is compared in ascending order; only the descending check below passes false.
    for (const auto& c : cases)
        EXPECT_EQ(SortKey(c.Text), c.Key);
    // The descending key of "Ab" is a different byte string from its ascending key, so descending
    // indexes keep their own order.
    EXPECT_EQ(SortKey(u"Ab", false), "B5 B3 FE FF 00");
    // Weights no Access-made index among the fixtures shows: the index is left out.
    for (const std::u16string text : {u"\u00C9", u"it's", u"co-op", u"\u0416"}) {
        // A fresh key for each text lets key.empty() confirm that a refused text leaves nothing
        // behind in a key that started empty.
        std::string key;
        EXPECT_FALSE(MdbGeneralSortKey(Utf16(text), true, key));
        EXPECT_TRUE(key.empty());
    }
}

// The order of Access 2010: two-byte weights, apostrophes and hyphens passed over with their
// places after the weights (the keys Access wrote for such names in the 2010 fixtures).
TEST(AccessGeneralSort, KeysInTheOrderOfAccess2010) {
    struct TCase {
        std::u16string Text;
        bool Ascending;
        const char* Key;
    };
    // The two "Office Theme.thmx" cases differ only in letter case and must give equal keys. The
    // cases with '-' and '\'' have a longer tail after their weights than the cases without.
    const TCase cases[] = {
        {u"", true, "01 00"},
        {u"Office Theme.thmx", true,
         "0E 7C 0E 23 0E 23 0E 32 0E 0A 0E 21 07 02 0E 99 0E 2C 0E 21 0E 51 0E 21 07 33 0E 99 0E "
         "2C 0E 51 0E A6 01 00"},
        {u"oFFICE tHEME.THMX", true,
         "0E 7C 0E 23 0E 23 0E 32 0E 0A 0E 21 07 02 0E 99 0E 2C 0E 21 0E 51 0E 21 07 33 0E 99 0E "
         "2C 0E 51 0E A6 01 00"},
        {u"_0z9", true, "07 44 0D 17 0E A9 0D 21 01 00"},
        {u"8F-0A3F-", true,
         "0D 20 0E 23 0D 17 0E 02 0D 1B 0E 23 01 01 01 01 80 0F 06 82 80 1F 06 82 00"},
        {u"-it's", true, "0E 32 0E 99 0E 91 01 01 01 01 80 07 06 82 80 0F 06 80 00"},
        {u"Ab", false, "F1 FD F1 F6 FE FF 00"},
    };
    for (const auto& c : cases) {
        std::string key;
        // A key made fresh for each case, so each comparison sees only the bytes of that text.
        EXPECT_TRUE(MdbGeneral2010SortKey(Utf16(c.Text), c.Ascending, key));
        EXPECT_EQ(Hex(key), c.Key);
    }
    // Accents, other scripts and control characters have no weight here yet.
    for (const std::u16string text : {u"\u00C9", u"\u0416", u"a\u0003", u"\u00A0"}) {
        // A refusal must return false and leave the key empty, here for each of four texts outside
        // the known weights.
        std::string key;
        EXPECT_FALSE(MdbGeneral2010SortKey(Utf16(text), true, key));
        EXPECT_TRUE(key.empty());
    }
}

// One primary key and five more indexes spread over most column types. Two of them hold a
// descending column and one mixes descending with ascending. ixNotes is WITH IGNORE NULL, so rows
// whose Notes are NULL get no entry in it.
const char* const kIndexedScript = R"(
CREATE TABLE People (
    Code TEXT(20) CONSTRAINT pk PRIMARY KEY, Born DATETIME, Score DOUBLE, Small BYTE,
    Short SHORT, Amount CURRENCY, Exact DECIMAL(12,3), Ratio SINGLE, Flag YESNO, Tag GUID,
    Raw BINARY(12), Notes MEMO);
CREATE INDEX ixBorn ON People (Born);
CREATE INDEX ixScoreDesc ON People (Score DESC, Code);
CREATE INDEX ixNumbers ON People (Small, Short, Amount, Exact DESC, Ratio);
CREATE INDEX ixFlagTag ON People (Flag, Tag DESC, Raw);
CREATE INDEX ixNotes ON People (Notes) WITH IGNORE NULL;
)";

// Rows whose keys cover negative and positive numbers, NULLs, case, digits and the signs of
// known weight; each code is unique in Access's order (no two differ by letter case only).
std::vector<std::string> IndexedRows(int count) {
    // Eight name stems; the row number appended to each keeps every Code distinct.
    const char* const names[] = {"ARGER", "arg", "Zoe", "o Neil", "Ebene", "ebene_x", "Ab", "b~"};
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        // From i = 3, every seventh row is NULL in every column that passes through value(). Flag
        // is never NULL, and Notes has its own NULL rule below.
        const bool nulls = i % 7 == 3;
        auto value = [&](const std::string& v) { return nulls ? std::string("NULL") : v; };
        // Odd rows are negative, so each numeric index holds keys of both signs.
        const int sign = i % 2 ? -1 : 1;
        char guid[64];
        // The product is unsigned and wraps modulo 2^32, so any i gives a value that fits the
        // eight hex digits.
        std::snprintf(guid, sizeof guid, "'{%08X-1234-5678-9ABC-%012X}'", i * 2654435761u,
                      (i * 7919) % 100000);
        // For i = 1 the row is ('arg 1', #1991-02-11#, -0.250000, 1, -1, -1.5, -1.125, 1.5, True,
        // the GUID, 0x1111, 'Note 1').
        rows.push_back("('" + std::string(names[i % 8]) + " " + std::to_string(i) + "', " +
                       value("#" + std::to_string(1990 + i % 40) + "-0" +
                             std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + "#") +
                       ", " + value(std::to_string(sign * (i % 1000) * 0.25)) + ", " +
                       value(std::to_string(i % 256)) + ", " +
                       value(std::to_string(sign * (i % 30000))) + ", " +
                       value(std::to_string(sign * i) + ".5") + ", " +
                       value(std::to_string(sign * (i % 5000)) + ".125") + ", " +
                       value(std::to_string(-sign * (i % 77)) + ".5") + ", " +
                       (i % 3 ? "True" : "False") + ", " + value(guid) + ", " +
                       value("0x" + std::string(2 + 2 * (i % 11), "0123456789ABCDEF"[i % 16])) +
                       ", " + (i % 4 ? "'Note " + std::to_string(i % 50) + "'" : "NULL") + ")");
    }
    return rows;
}

void WriteIndexedTable(const std::string& path, int count) {
    std::vector<std::string> statements = SplitSqlStatements(kIndexedScript);
    const auto rows = IndexedRows(count);
    // Rows go in INSERT statements of at most 500 rows each, so 2000 rows become four statements
    // after the script's CREATE statements.
    for (std::size_t at = 0; at < rows.size(); at += 500) {
        std::string insert = "INSERT INTO People VALUES ";
        for (std::size_t r = at; r < std::min(rows.size(), at + 500); ++r)
            insert += (r > at ? ", " : "") + rows[r];
        statements.push_back(insert);
    }
    TAccessFileWriter::Apply(path, "", statements);
}

// Run once for each file name given in the instantiation below, one .mdb and one .accdb.
class AccessIndexFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(AccessIndexFormats, EveryIndexAgreesWithItsTableInEveryReader) {
    TTempDir dir;
    const std::string path = (dir.Path() / GetParam()).string();
    {
        // Entries go to the temporary file in many small sorted runs, merged at the end.
        const std::size_t bound = TMdbIndexWriter::MemoryBound;
        // The old bound is put back both in the catch and after a normal return, so a failing
        // write cannot leave later tests with a 4096-byte bound.
        TMdbIndexWriter::MemoryBound = 4096;
        try {
            WriteIndexedTable(path, 2000);
        } catch (...) {
            TMdbIndexWriter::MemoryBound = bound;
            throw;
        }
        TMdbIndexWriter::MemoryBound = bound;
    }

    // These checks run only when AccessCheck names a tool. The expected line gives the table, its
    // 2000 rows and an "ok" for each of the six indexes.
    if (const auto tool = AccessCheck(); !tool.empty()) {
        const auto check = RunCommand(tool + " " + ShellQuote(path) + " 2>&1");
        EXPECT_EQ(check.Status, 0) << check.Output;
        EXPECT_NE(check.Output.find("table\tPeople\t2000\tpk=ok ixBorn=ok ixScoreDesc=ok "
                                    "ixNumbers=ok ixFlagTag=ok ixNotes=ok"),
                  std::string::npos)
            << check.Output;
        const auto lookup = IndexLookup(path);
        EXPECT_EQ(lookup.Status, 0) << lookup.Output;
        // Each line gives an index's found/total count. ixNotes has 1500 because Notes is NULL
        // when i % 4 == 0, which is 500 of the 2000 rows, and WITH IGNORE NULL leaves those rows
        // out.
        EXPECT_EQ(lookup.Output, "index\tPeople\tpk\t2000/2000\n"
                                 "index\tPeople\tixBorn\t2000/2000\n"
                                 "index\tPeople\tixScoreDesc\t2000/2000\n"
                                 "index\tPeople\tixNumbers\t2000/2000\n"
                                 "index\tPeople\tixFlagTag\t2000/2000\n"
                                 "index\tPeople\tixNotes\t1500/1500\n");
    }
    const auto exported = RunCommand("mdb-export " + ShellQuote(path) + " People | wc -l");
    // mdb-export prints a header line and then one line per row, and no value here holds a
    // newline: 2000 rows + 1 = 2001.
    EXPECT_EQ(exported.Output, "2001\n");
    const auto schema = RunCommand("mdb-schema " + ShellQuote(path) + " postgres 2>/dev/null");
    // mdb-schema's postgres output must keep the primary key and the order and direction of both
    // columns of ixScoreDesc.
    EXPECT_NE(schema.Output.find("ADD CONSTRAINT \"people_pkey\" PRIMARY KEY (\"code\")"),
              std::string::npos)
        << schema.Output;
    EXPECT_NE(schema.Output.find("CREATE INDEX \"people_ixscoredesc_idx\" ON \"people\" "
                                 "(\"score\" DESC, \"code\")"),
              std::string::npos)
        << schema.Output;
    if (const auto reader = MdbReaderDir(); !reader.empty()) {
        const auto count =
            RunCommand("cd " + ShellQuote(reader) +
                       " && node --input-type=module -e \"import R from 'mdb-reader'; import "
                       "{readFileSync} from 'fs'; console.log(new "
                       "R(readFileSync(process.argv[1])).getTable('People').rowCount)\" " +
                       ShellQuote(path));
        // The page-level row count that mdb-reader reads from the table definition must equal the
        // rows written.
        EXPECT_EQ(count.Output, "2000\n");
    }

    // Our reader finds the indexes as they were declared.
    const auto file = TMdbFile::Open(path, {});
    const auto table = file->Table("People");
    std::vector<std::string> seen;
    // Builds "name [primary] [unique]: column [desc] ..." for each index. Index.Columns holds
    // column numbers, looked up in table->Columns() to get the names.
    for (const auto& index : table->Indexes()) {
        std::string text =
            index.Name + (index.Primary ? " primary" : "") + (index.Unique ? " unique" : "") + ":";
        for (std::size_t c = 0; c < index.Columns.size(); ++c)
            text += " " + table->Columns()[static_cast<std::size_t>(index.Columns[c])].Name +
                    (index.Descending[c] ? " desc" : "");
        seen.push_back(text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pk primary unique: Code", "ixBorn: Born",
                                              "ixScoreDesc: Score desc Code",
                                              "ixNumbers: Small Short Amount Exact desc Ratio",
                                              "ixFlagTag: Flag Tag desc Raw", "ixNotes: Notes"}));
    // Row i = 2 stores 'Zoe 2', so a count of 1 for 'ZOE 2' shows that the comparison ignores
    // letter case.
    EXPECT_EQ(OurRows(path, "select count(*) from People where Code = 'ZOE 2'"),
              std::vector<std::string>{"1"});
}

INSTANTIATE_TEST_SUITE_P(Formats, AccessIndexFormats, ::testing::Values("i.mdb", "i.accdb"));

// The .mdb side of this is AccessWriter.OneHundredThousandRowsFillManyPagesAndReadBackWhole.
TEST(AccessIndexWriter, OneHundredThousandKeysMakeAMultiLevelIndexThatReadersWalk) {
    TTempDir dir;
    const std::string path = (dir.Path() / "big.accdb").string();
    {
        // Builds the table directly with the page-level writer, not through SQL.
        TMdbDatabaseWriter writer(path, TMdbNewFormat::Ace12);
        TMdbNewTable table;
        table.Name = "Big";
        table.Columns.resize(3);
        table.Columns[0].Name = "Id";
        table.Columns[0].Type = TMdbColumnType::Long;
        table.Columns[0].AutoNumber = true;
        table.Columns[1].Name = "Label";
        table.Columns[1].Characters = 40;
        table.Columns[2].Name = "Day";
        table.Columns[2].Type = TMdbColumnType::DateTime;
        table.Indexes.resize(3);
        table.Indexes[0] = {"PrimaryKey", {"Id"}, true, true, {}};
        table.Indexes[1] = {"ixLabel", {"Label"}, false, true, {}};
        table.Indexes[2] = {"ixDay", {"Day"}, false, false, {true}};
        // Passing std::nullopt for the AutoNumber Id lets the writer number the rows 1..100000.
        // The final max(Id) check relies on this.
        auto& rows = writer.CreateTable(table);
        // Labels arrive out of order, so sorting is what puts them in place.
        for (int i = 0; i < 100000; ++i)
            rows.Insert({std::nullopt, "Label " + std::to_string((i * 7919) % 100000),
                         i % 10 == 0
                             ? TMdbInput()
                             : TMdbInput("2020-01-01 " + std::to_string(i % 24) + ":00:00")});
        // The writer's scope ends after Commit, so the checks below read the finished file.
        writer.Commit();
    }
    if (const auto tool = AccessCheck(); !tool.empty()) {
        const auto check = RunCommand(tool + " " + ShellQuote(path) + " 2>&1");
        EXPECT_EQ(check.Status, 0) << check.Output;
        EXPECT_NE(check.Output.find("table\tBig\t100000\tPrimaryKey=ok ixLabel=ok ixDay=ok"),
                  std::string::npos)
            << check.Output;
    }
    // The count and max(Id) are both 100000: each row got an AutoNumber and none was skipped.
    EXPECT_EQ(OurRows(path, "select count(*), max(Id) from Big"),
              std::vector<std::string>{"100000|100000"});
}

TEST(AccessIndexWriter, AnIndexOverTextBeyondLatin1IsLeftOutButKeepsKeysUniqueWhileWriting) {
    TTempDir dir;
    const std::string path = (dir.Path() / "u.accdb").string();
    const std::vector<std::string> create = {
        "create table T (Id long primary key, Name text(20) unique)",
        "insert into T values (1, 'Жук'), (2, 'abc')"};
    // The third row must be refused as a repeat. Even though the unique index on Name is left out
    // of the file, the writer compares 'жук' with 'Жук' as the same key while writing.
    try {
        auto statements = create;
        statements.push_back("insert into T values (3, 'жук')");
        TAccessFileWriter::Apply(path, "", statements);
        ADD_FAILURE();
    } catch (const EDbError& error) {
        EXPECT_NE(std::string(error.what()).find("repeat the key"), std::string::npos)
            << error.what();
    }
    // The same table without the repeating row writes without error.
    TAccessFileWriter::Apply(path, "", create);
    const auto file = TMdbFile::Open(path, {});
    const auto& indexes = file->Table("T")->Indexes();
    // Only the primary key index remains; the unique index over Name is not stored.
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes[0].Name, "PrimaryKey");
    if (const auto tool = AccessCheck(); !tool.empty()) {
        const auto check = RunCommand(tool + " " + ShellQuote(path) + " 2>&1");
        EXPECT_EQ(check.Status, 0) << check.Output;
    }
}

TEST(AccessIndexWriter, IndexesRefuseOleColumnsAndNullsWhereDisallowed) {
    TTempDir dir;
    const std::string path = (dir.Path() / "r.mdb").string();
    // Keys with a NULL never repeat one another.
    EXPECT_NO_THROW(TAccessFileWriter::Apply(
        path, "",
        SplitSqlStatements("create table N (K long, L text(5)); create unique index ix on N "
                           "(K, L); insert into N values (NULL, 'a'), (NULL, 'a'), (1, 'a')")));
    struct TCase {
        const char* Statements;
        const char* Message;
    };
    // One case each for an index over an OLE column, a NULL in a WITH DISALLOW NULL index, and a
    // repeated unique key whose first column is descending.
    const TCase cases[] = {
        {"create table A (P longbinary); create index ix on A (P)", "OLE column"},
        {"create table B (K long); create index ix on B (K) with disallow null; "
         "insert into B values (NULL)",
         "requires a value in each of its columns"},
        {"create table C (K long, L long); create unique index ix on C (K desc, L); "
         "insert into C values (1, 2), (1, 2)",
         "repeat the key"},
    };
    for (const auto& c : cases) {
        // Reaching ADD_FAILURE means Apply accepted statements it should refuse. Only EDbError is
        // caught, so any other exception fails the test through gtest.
        try {
            TAccessFileWriter::Apply(path, "", SplitSqlStatements(c.Statements));
            ADD_FAILURE() << c.Statements;
        } catch (const EDbError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos)
                << c.Statements << ": " << error.what();
        }
    }
}

} // namespace
} // namespace tabulex
