// Reads every table of every fixture through the raw path and compares with mdb-export
// wherever that reader is right.
#include "db/DbTestUtil.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace tabulex {
namespace {

using test::Fixture;

// A null optional stands for a NULL field, and an engaged one holds the cursor's text for that
// column.
struct TRow {
    std::vector<std::optional<std::string>> Values; // by our column position
};

// In UTF-8 a byte of 0xF0 or more only starts a four-byte sequence, which encodes a character
// above the Basic Multilingual Plane.
bool HasCharacterOutsideBmp(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0xF0)
            return true;
    return false;
}

// Braces and dashes are dropped and letters uppercased, so "{ab-cd}" and "ABCD" compare equal.
std::string Hexless(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}' && c != '-')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Whether our value agrees with mdb-export's text, or mdb-export is known to be wrong there.
bool Agrees(const TMdbColumn& column, const std::optional<std::string>& ours,
            const std::string& theirs) {
    // mdb-export gives nothing, the internal key or the unwrapped bytes there
    if (column.Calculated || column.Type == mtBigInt || column.Type == mtExtDateTime ||
        column.Type == mtComplex)
        return true;
    // Our NULL matches only an empty field of mdb-export.
    if (!ours)
        return theirs.empty();
    switch (column.Type) {
    case mtBool:
        // Any text of ours other than "True" must match "0".
        return theirs == (*ours == "True" ? "1" : "0");
    case mtFloat:
    case mtDouble:
    case mtMoney:
    case mtNumeric: {
        // The tolerance is relative, scaled by max(1, |a|), so values below 1 get an absolute
        // bound. For a mtFloat of 1000 the allowed difference is 1e-3.
        const long double a = std::strtold(ours->c_str(), nullptr);
        const long double b = std::strtold(theirs.c_str(), nullptr);
        const long double tolerance = column.Type == mtFloat ? 1e-6L : 1e-14L;
        return std::fabs(a - b) <= tolerance * std::max(1.0L, std::fabs(a));
    }
    case mtDateTime: {
        // The year is read from the first four characters. Inside 1900 to 4000, mdb-export must
        // match the first 19 characters, YYYY-MM-DD HH:MM:SS.
        const int year = std::atoi(ours->substr(0, 4).c_str());
        if (year < 1900 || year > 4000)
            return true; // mdb-export prints these wrongly
        return theirs == ours->substr(0, 19);
    }
    case mtGuid:
        return Hexless(*ours) == Hexless(theirs);
    case mtText:
    case mtMemo:
        if (HasCharacterOutsideBmp(*ours))
            return true; // mdb-export turns them into "??"
        // A shorter text of mdb-export that ours begins with is also accepted.
        return theirs == *ours || (theirs.size() < ours->size() && ours->rfind(theirs, 0) == 0);
    default:
        return theirs == *ours;
    }
}

// Reads every row through one cursor, recording each column as NULL or as its text.
std::vector<TRow> ReadRows(const std::shared_ptr<TMdbFile>& file,
                           const std::shared_ptr<const TMdbTable>& table) {
    std::vector<TRow> rows;
    TMdbCursor cursor(file, table);
    while (cursor.Next()) {
        TRow row;
        for (std::size_t i = 0; i < table->Columns().size(); ++i) {
            const int c = static_cast<int>(i);
            row.Values.push_back(cursor.IsNull(c) ? std::nullopt
                                                  : std::optional<std::string>(cursor.Text(c)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

class MdbFixtureTest : public testing::TestWithParam<std::string> {};

// The first row of mdb-export's output is its header; each name there is mapped to our column
// position, and every name must exist.
TEST_P(MdbFixtureTest, EveryTableReadsLikeTheReferenceReader) {
    TABULEX_NEEDS_FIXTURES();
    const auto path = Fixture(GetParam());
    auto file = TMdbFile::Open(path.string(), {});
    for (const std::string& name : file->Catalog().UserTables()) {
        SCOPED_TRACE(GetParam() + " " + name);
        auto table = file->Table(name);
        ASSERT_TRUE(table);
        const std::vector<TRow> ours = ReadRows(file, table);
        auto theirs = dbtest::MdbExport(path, name);
        ASSERT_FALSE(theirs.empty());
        const std::vector<std::string> header = theirs.front();
        theirs.erase(theirs.begin());
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_EQ(header.size(), table->Columns().size());
        std::vector<int> ourColumn; // mdb-export column -> our position
        for (const std::string& columnName : header) {
            const int position = table->ColumnIndex(columnName);
            ASSERT_GE(position, 0) << columnName;
            ourColumn.push_back(position);
        }
        // Rows that moved to other pages come in another order there, so match each row.
        std::vector<bool> used(theirs.size(), false);
        // Each row of ours is matched to the first unused mdb-export row that agrees in every
        // column. Their rows with the wrong field count are skipped, and a matched row cannot
        // match twice.
        for (const TRow& row : ours) {
            bool matched = false;
            for (std::size_t r = 0; r < theirs.size() && !matched; ++r) {
                if (used[r] || theirs[r].size() != header.size())
                    continue;
                bool same = true;
                for (std::size_t c = 0; c < header.size() && same; ++c) {
                    const int position = ourColumn[c];
                    same = Agrees(table->Columns()[static_cast<std::size_t>(position)],
                                  row.Values[static_cast<std::size_t>(position)], theirs[r][c]);
                }
                if (same)
                    used[r] = matched = true;
            }
            // The row is rendered with <NULL> for nulls, only for the failure message.
            std::string text;
            for (const auto& value : row.Values)
                text += (value ? *value : "<NULL>") + "|";
            EXPECT_TRUE(matched) << "no matching row for " << text;
        }
    }
}

// Test names come from the fixture path with every non-alphanumeric character replaced, so
// "V2003/test.mdb" becomes "V2003_test_mdb".
INSTANTIATE_TEST_SUITE_P(Fixtures, MdbFixtureTest, testing::ValuesIn(dbtest::ReadableFixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MdbFixture, CountsRowsExactly) {
    TABULEX_NEEDS_FIXTURES();
    auto file = TMdbFile::Open(Fixture("V2019/extdate.accdb").string(), {});
    TMdbCursor cursor(file, file->Table("Table1"));
    EXPECT_EQ(cursor.CountRows(), 9);
    EXPECT_TRUE(cursor.Next()); // rewound after counting
}

// Temporary tables are listed apart from UserTables, which gives just Table1 here.
TEST(MdbFixture, ListsUserTablesWithoutSystemAndTemporaryTables) {
    TABULEX_NEEDS_FIXTURES();
    auto file = TMdbFile::Open(Fixture("V2016/withdeletedcol.accdb").string(), {});
    EXPECT_EQ(file->Catalog().UserTables(), std::vector<std::string>{"Table1"});
    EXPECT_EQ(file->Catalog().TemporaryTables().size(), 2u);
    auto numeric = TMdbFile::Open(Fixture("V2007/numeric.accdb").string(), {});
    EXPECT_EQ(numeric->Catalog().UserTables(), std::vector<std::string>{"test"});
}

// Columns() gives display order rather than storage order: col3 comes before col2 in one file, and
// col4 is missing in the other.
TEST(MdbFixture, ColumnsFollowTheirDisplayOrder) {
    TABULEX_NEEDS_FIXTURES();
    auto inserted = TMdbFile::Open(Fixture("V2016/withinsertedcol.accdb").string(), {});
    std::vector<std::string> names;
    for (const auto& column : inserted->Table("Table1")->Columns())
        names.push_back(column.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"col1", "col3", "col2"}));

    auto deleted = TMdbFile::Open(Fixture("V2016/withdeletedcol.accdb").string(), {});
    auto table = deleted->Table("Table1");
    names.clear();
    for (const auto& column : table->Columns())
        names.push_back(column.Name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"col1", "col2", "col3", "col5", "col6", "col7", "col8"}));
    TMdbCursor cursor(deleted, table);
    ASSERT_TRUE(cursor.Next());
    // Index 3 is col5 after the gap left by col4, and its value reads as "4".
    EXPECT_EQ(cursor.Text(0), "0");
    EXPECT_EQ(cursor.Text(3), "4");
}

} // namespace
} // namespace tabulex
