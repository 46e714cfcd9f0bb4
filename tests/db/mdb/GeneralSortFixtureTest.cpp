// The General sort order proved on the keys Access wrote: every text index of the Access-made
// fixtures is derived again from its rows and must equal what the file holds, key by key.
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/DbTestUtil.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbGeneralSort.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/StoredIndex.h"
#include "platform/Strings.h"

#include <algorithm>
#include <glib.h>
#include <gtest/gtest.h>

namespace tabulex {
namespace {

using dbtest::Hex;

constexpr std::uint32_t kGeneral = 0x40900; // language 1033, version 0
// The General order of Access 2010 and later (version 1): other key bytes, the same order
// for the texts the fixtures hold.
constexpr std::uint32_t kGeneral2010 = 0x40901;

TMdbTextOrder OrderOf(std::uint32_t sortOrder) {
    return sortOrder == kGeneral2010 ? TMdbTextOrder::General2010 : TMdbTextOrder::General;
}

std::string Utf16(std::string_view utf8) {
    glong units = 0;
    gunichar2* text =
        g_utf8_to_utf16(utf8.data(), static_cast<glong>(utf8.size()), nullptr, &units, nullptr);
    std::string bytes(reinterpret_cast<const char*>(text), static_cast<std::size_t>(units) * 2);
    g_free(text);
    return bytes;
}

//! One stored key set against the key our order derives from the row.
struct TKeyCheck {
    std::string Fixture;
    std::string Table;
    std::string Column;
    bool UserTable = false;
    std::string Text; //!< "<null>" for NULL
    std::string Stored;
    std::string Derived; //!< empty when a character's weight is not known
    std::string Index;   //!< names the index within the run of checks
    //! The entry's sort parts as this program orders them, one per column (a text's by its
    //! General order key), and whether each column is descending.
    std::vector<std::string> Parts;
    std::vector<bool> Descending;
    bool Order2010 = false; //!< a text column of the index keys in the order of Access 2010
};

// The key part of one column as the index holds it: the flag byte (0x7F, or 0x00 for NULL,
// inverted when descending), then the value's bytes: integers big-endian with the sign bit
// flipped, texts as their sort key. Empty when the column's type is none of these.
std::string DerivedKey(TMdbCursor& cursor, int column, int type, bool descending,
                       TMdbTextOrder order = TMdbTextOrder::General) {
    if (cursor.IsNull(column))
        return std::string(1, descending ? '\xFF' : '\0');
    std::string key(1, '\x7F');
    if (type == mtText || type == mtMemo) {
        key[0] = descending ? '\x80' : '\x7F';
        if (!MdbTextSortKey(order, Utf16(cursor.Text(column)), !descending, key))
            return {}; // a character of unknown weight: only the order is checked
        return key;
    }
    const int bytes = type == mtByte ? 1 : type == mtInt ? 2 : type == mtLong ? 4 : 0;
    if (bytes == 0)
        return {};
    const std::int64_t value = cursor.Int64(column);
    for (int i = bytes - 1; i >= 0; --i)
        key.push_back(static_cast<char>(value >> (8 * i)));
    if (bytes > 1)
        key[1] = static_cast<char>(key[1] ^ 0x80);
    if (descending)
        for (char& c : key)
            c = static_cast<char>(~c);
    return key;
}

// A column's value as this program orders it: NULL first, a text by its General order key,
// an integer by its index key bytes.
std::string SortPart(TMdbCursor& cursor, int column, int type) {
    if (cursor.IsNull(column))
        return {};
    if (type != mtText && type != mtMemo)
        return DerivedKey(cursor, column, type, false);
    std::string key;
    GeneralOrderKey(cursor.Text(column), key);
    return "\x01" + key;
}

// <0, 0 or >0 as entry a comes before, with or after b in this program's order.
int CompareEntries(const TKeyCheck& a, const TKeyCheck& b) {
    for (std::size_t k = 0; k < a.Parts.size(); ++k) {
        const int order = a.Parts[k].compare(b.Parts[k]);
        if (order != 0)
            return a.Descending[k] ? -order : order;
    }
    return 0;
}

// The column of a table with this number, -1 when there is none.
int ColumnOfNumber(const TMdbTable& table, int number) {
    for (std::size_t c = 0; c < table.Columns().size(); ++c)
        if (table.Columns()[c].Number == number)
            return static_cast<int>(c);
    return -1;
}

// Every index over a text column in the General order of one file, entry by entry; the
// other columns of an index (integers) are derived with it.
std::vector<TKeyCheck> CheckFile(const std::string& fixture) {
    std::vector<TKeyCheck> checks;
    const auto file = TMdbFile::Open(test::Fixture(fixture).string(), {});
    if (file->IsJet3())
        return checks;
    for (const TMdbObject& object : file->Catalog().Objects()) {
        if (!object.IsTable() || object.Name.rfind("f_", 0) == 0)
            continue;
        const auto table = file->Table(object.Name);
        if (!table)
            continue;
        const auto indexes = dbtest::StoredIndexes(*file, table->DefPage());
        for (const dbtest::TStoredIndex& index : indexes) {
            int text = -1;
            bool legacy = true;
            std::vector<int> columns;
            for (std::size_t k = 0; k < index.Columns.size(); ++k) {
                columns.push_back(ColumnOfNumber(*table, index.Columns[k]));
                if (index.Types[k] != mtText && index.Types[k] != mtMemo)
                    continue;
                const bool known =
                    index.SortOrders[k] == kGeneral || index.SortOrders[k] == kGeneral2010;
                text = known && text != -2 ? static_cast<int>(k) : -2;
                legacy = legacy && index.SortOrders[k] == kGeneral;
            }
            if (text < 0 || std::count(columns.begin(), columns.end(), -1) > 0)
                continue;
            TMdbCursor cursor(file, table);
            for (std::size_t i = 0; i < index.Keys.size(); ++i) {
                if (!cursor.Seek(index.RowIds[i]))
                    continue;
                std::string derived;
                std::vector<std::string> parts;
                bool keyed = true;
                for (std::size_t k = 0; k < columns.size(); ++k) {
                    const std::string part =
                        DerivedKey(cursor, columns[k], index.Types[k], index.Descending[k],
                                   OrderOf(index.SortOrders[k]));
                    keyed = keyed && !part.empty();
                    derived += part;
                    parts.push_back(SortPart(cursor, columns[k], index.Types[k]));
                }
                const int column = columns[static_cast<std::size_t>(text)];
                checks.push_back(
                    {fixture, object.Name, table->Columns()[column].Name,
                     object.IsUserTable() && index.Columns.size() == 1 && !index.Descending[0] &&
                         legacy,
                     cursor.IsNull(column) ? "<null>" : std::string(cursor.Text(column)),
                     index.Keys[i], keyed ? derived : std::string(),
                     object.Name + "#" + std::to_string(&index - indexes.data()), std::move(parts),
                     index.Descending, !legacy});
            }
        }
    }
    return checks;
}

TEST(AccessGeneralSortFixtures, EveryTextIndexAccessWroteIsDerivedAgainFromItsRows) {
    TABULEX_NEEDS_FIXTURES();
    std::size_t keys = 0;
    std::size_t keys2010 = 0;
    std::size_t ordered = 0;
    for (const std::string& fixture : dbtest::ReadableFixtures()) {
        const std::vector<TKeyCheck> checks = CheckFile(fixture);
        for (std::size_t i = 0; i < checks.size(); ++i) {
            const TKeyCheck& check = checks[i];
            const std::string where =
                check.Fixture + " " + check.Table + "." + check.Column + " \"" + check.Text + "\"";
            if (!check.Derived.empty()) {
                ++keys;
                keys2010 += check.Order2010 ? 1 : 0;
                EXPECT_EQ(Hex(check.Derived), Hex(check.Stored)) << where;
            }
            // Whatever the key bytes, the stored order is this program's order.
            if (i > 0 && checks[i - 1].Index == check.Index) {
                ++ordered;
                EXPECT_LE(CompareEntries(checks[i - 1], check), 0)
                    << where << " after \"" << checks[i - 1].Text << "\"";
            }
        }
    }
    // Index keys over names of system objects and the fixtures' own text columns.
    EXPECT_GT(keys, 1000u);
    EXPECT_GT(keys2010, 300u); // names of system objects and user texts in Access 2010 files
    EXPECT_GT(ordered, 1000u);
}

std::vector<std::string> Column(TDbConnection& connection, const std::string& sql) {
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Open();
    std::vector<std::string> values;
    for (; !query.Eof(); query.Next())
        values.push_back(query.IsNull(0) ? "<null>" : std::string(query.AsText(0)));
    return values;
}

// Runs of texts that Access keeps under one key, in stored order; within a run any order.
std::vector<std::vector<std::string>> Runs(const std::vector<TKeyCheck>& entries) {
    std::vector<std::vector<std::string>> runs;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Text == "<null>")
            continue;
        if (runs.empty() || entries[i].Stored != entries[i - 1].Stored)
            runs.emplace_back();
        runs.back().push_back(entries[i].Text);
    }
    for (auto& run : runs)
        std::sort(run.begin(), run.end());
    return runs;
}

// The SQL engine orders, groups and matches a user table's texts as the index Access wrote
// over them: ORDER BY gives the stored order, DISTINCT and GROUP BY one row per stored key,
// = and LIKE find every row stored under the key.
TEST(AccessGeneralSortFixtures, SqlOrdersGroupsAndMatchesTextsAsAccessIndexesThem) {
    TABULEX_NEEDS_FIXTURES();
    std::size_t indexes = 0;
    for (const std::string& fixture : dbtest::ReadableFixtures()) {
        std::map<std::string, std::vector<TKeyCheck>> byIndex;
        for (TKeyCheck& check : CheckFile(fixture))
            if (check.UserTable)
                byIndex["[" + check.Table + "]|[" + check.Column + "]"].push_back(check);
        if (byIndex.empty())
            continue;
        TDbConnection connection;
        connection.SetDatabase(test::Fixture(fixture).string());
        connection.Open();
        for (const auto& [name, entries] : byIndex) {
            SCOPED_TRACE(fixture + " " + name);
            ++indexes;
            const std::string table = name.substr(0, name.find('|'));
            const std::string column = name.substr(name.find('|') + 1);
            const auto expected = Runs(entries);
            // ORDER BY: the texts in the stored order, run by run.
            const std::vector<std::string> ordered =
                Column(connection, "SELECT " + column + " FROM " + table + " WHERE " + column +
                                       " IS NOT NULL ORDER BY " + column);
            std::vector<std::vector<std::string>> got;
            std::size_t next = 0;
            for (const auto& run : expected) {
                got.emplace_back();
                for (std::size_t i = 0; i < run.size() && next < ordered.size(); ++i)
                    got.back().push_back(ordered[next++]);
                std::sort(got.back().begin(), got.back().end());
            }
            EXPECT_EQ(got, expected);
            // DISTINCT and GROUP BY: one row per key.
            EXPECT_EQ(Column(connection, "SELECT DISTINCT " + column + " FROM " + table +
                                             " WHERE " + column + " IS NOT NULL")
                          .size(),
                      expected.size());
            EXPECT_EQ(Column(connection, "SELECT Count(*) FROM " + table + " WHERE " + column +
                                             " IS NOT NULL GROUP BY " + column)
                          .size(),
                      expected.size());
            // = and LIKE, in another letter case: every row under the key.
            for (const auto& run : expected) {
                const std::string quoted = "'" + ReplaceAll(run.front(), "'", "''") + "'";
                const std::string count = std::to_string(run.size());
                EXPECT_EQ(Column(connection, "SELECT Count(*) FROM " + table + " WHERE " + column +
                                                 " = UCase(" + quoted + ")"),
                          std::vector<std::string>{count})
                    << run.front();
                if (run.front().find_first_of("*?#[") == std::string::npos) {
                    EXPECT_EQ(Column(connection, "SELECT Count(*) FROM " + table + " WHERE " +
                                                     column + " Like LCase(" + quoted + ")"),
                              std::vector<std::string>{count})
                        << run.front();
                }
            }
        }
    }
    EXPECT_GT(indexes, 0u);
}

} // namespace
} // namespace tabulex
