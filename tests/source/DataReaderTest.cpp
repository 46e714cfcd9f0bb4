#include "source/MemoryDataReader.h"
#include "source/PartColumnDataReader.h"
#include "source/PartRowDataReader.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

TMemoryDataReader Numbers(int count) {
    std::vector<TMemoryDataReader::Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({std::to_string(i), "v" + std::to_string(i)});
    return TMemoryDataReader({"N", "V"}, rows);
}

TEST(DataReader, EmptySourceHasNoRecordAfterOpen) {
    TMemoryDataReader reader({"A"}, {});
    reader.Open();
    EXPECT_FALSE(reader.HasNext());
    EXPECT_EQ(reader.RecordCount(), 0);
    EXPECT_EQ(reader.RecordIndex(), 1);
}

TEST(DataReader, GotoIndexNeverMovesBackwards) {
    TMemoryDataReader reader = Numbers(5);
    reader.Open();
    reader.GotoIndex(3);
    EXPECT_EQ(reader.RawValue(0), "3");
    reader.GotoIndex(2);
    EXPECT_EQ(reader.RecordIndex(), 3);
    EXPECT_EQ(reader.PositionText(), " Row 3");
}

TEST(PartRowDataReader, WindowMapsIndexesAndCounts) {
    TMemoryDataReader inner = Numbers(7);
    TPartRowDataReader window(&inner, 6, 3);
    window.Open();
    window.GotoIndex(1);
    EXPECT_EQ(window.RecordCount(), 2);
    EXPECT_EQ(window.RecordIndex(), 1);
    EXPECT_EQ(window.RawValue(0), "6");

    TPartRowDataReader beyond(&inner, 9, 3);
    EXPECT_EQ(beyond.RecordCount(), 0);
}

TEST(PartColumnDataReader, SelectsReordersAndFillsMissingColumns) {
    TMemoryDataReader inner = Numbers(2);
    std::vector<std::string> indexes = {"1", "-1", "0"};
    TPartColumnDataReaderAdapter adapter;
    TDataReader* reader = adapter.Wrap(&inner, &indexes);
    reader->Open();
    EXPECT_EQ(reader->ColumnCount(), 3);
    EXPECT_EQ(reader->ColumnName(0), "V");
    EXPECT_EQ(reader->ColumnName(1), "");
    EXPECT_EQ(reader->FilteredValue(1), "");
    EXPECT_EQ(reader->RawValue(2), "1");
    EXPECT_EQ(reader->Describe(),
              "FilterDataReader class TPartColumnDataReader\r\n DataReader class "
              "TMemoryDataReader\r\n Desc: From Memory");

    std::vector<std::string> bad = {"x"};
    TPartColumnDataReader broken(&inner, &bad);
    EXPECT_THROW(broken.ColumnName(0), std::invalid_argument);
}

} // namespace
} // namespace tabulex
