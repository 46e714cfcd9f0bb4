#include "db/AccessFileWriter.h"
#include "db/mdb/AccessReaders.h"
#include "db/mdb/MdbChangeSupport.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbIndexEditor.h"
#include "db/mdb/MdbIndexWriter.h"
#include "db/mdb/MdbPageWriter.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbValue.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulex {
namespace {

using dbtest::ExpectIndependentReadersAgree;
using dbtest::OurRows;
using test::TTempDir;

// Enough rows for B-trees of two levels in both indexes; the codes are in another order than
// the ids, so one-row deletes by id hit text leaves all over the tree.
void MakeTable(const std::filesystem::path& path, int rows) {
    std::string insert = "INSERT INTO Items (Id, Code) VALUES ";
    for (int i = 1; i <= rows; ++i)
        insert += std::string(i > 1 ? ", " : "") + "(" + std::to_string(i) + ", 'code number " +
                  std::to_string(i * 7919 % rows) + " of the items table')";
    TAccessFileWriter::Apply(
        path.string(), "",
        {"CREATE TABLE Items (Id LONG CONSTRAINT pk PRIMARY KEY, Code TEXT(60))",
         "CREATE INDEX ixCode ON Items (Code)", insert});
}

std::string LongKey(std::int32_t value) {
    std::string stored(4, '\0');
    PutU32(reinterpret_cast<std::uint8_t*>(stored.data()), static_cast<std::uint32_t>(value));
    TMdbIndexColumn column;
    column.Type = TMdbColumnType::Long;
    std::string key;
    EXPECT_TRUE(MdbAppendIndexKey(column, false, stored, key));
    return key;
}

// The descent finds an entry by its key and row alone; an entry that is not there changes
// nothing, and the tree stays whole for a reader that scans every index.
TEST(MdbIndexEntry, RemovesOneEntryByDescendingToItsLeaf) {
    TTempDir dir;
    const auto path = dir / "items.mdb";
    MakeTable(path, 3000);
    {
        TMdbPageWriter pages(path.string());
        auto file = TMdbFile::Open(path.string(), {});
        auto table = file->Table("Items");
        const TMdbDefinition definition = TMdbDefinition::Read(pages, table->DefPage(), "Items");
        std::uint32_t root = 0;
        for (const TMdbStoredIndex& index : definition.Indexes)
            if (index.Columns.size() == 1 && index.Columns[0].Number == 0)
                root = index.Root;
        ASSERT_NE(root, 0u);
        TMdbCursor cursor(file, table);
        ASSERT_TRUE(cursor.Next());
        const std::uint32_t firstRow = cursor.RowId();
        const std::int32_t firstId = static_cast<std::int32_t>(cursor.Int64(0));
        TMdbIndexEditor index(pages, table->DefPage(), root);
        EXPECT_FALSE(index.RemoveEntry(LongKey(firstId), firstRow + 1));
        EXPECT_FALSE(index.RemoveEntry(LongKey(9999), firstRow));
        EXPECT_EQ(pages.ChangedPages(), 0u);
        EXPECT_TRUE(index.RemoveEntry(LongKey(firstId), firstRow));
        EXPECT_FALSE(index.Contains(LongKey(firstId)));
        EXPECT_TRUE(index.Contains(LongKey(firstId + 1)));
    }
}

// One statement per row, as a form or a script deletes and updates rows; among them the last
// entries of leaves, whose names the pages above take over, and updates of rows deleted before
// (Id 1751), which change nothing.
TEST(MdbIndexEntry, OneRowChangesByKeyKeepEveryIndexWhole) {
    TTempDir dir;
    for (const char* name : {"items.mdb", "items.accdb"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        MakeTable(path, 3000);
        std::vector<std::string> changes;
        for (int id = 3; id <= 3000; id += 23)
            changes.push_back("DELETE FROM Items WHERE Id = " + std::to_string(id));
        for (int id = 5; id <= 3000; id += 97)
            changes.push_back("UPDATE Items SET Code = 'changed " + std::to_string(id) +
                              "' WHERE Id = " + std::to_string(id));
        dbtest::ChangeAll(path, changes);
        EXPECT_EQ(OurRows(path.string(), "SELECT Count(*) FROM Items"),
                  std::vector<std::string>{"2869"});
        EXPECT_EQ(OurRows(path.string(), "SELECT Code FROM Items WHERE Id = 5"),
                  std::vector<std::string>{"changed 5"});
        ExpectIndependentReadersAgree(path, "Items", 2869);
    }
}

} // namespace
} // namespace tabulex
