#include "source/AheadDataReader.h"

#include "source/MemoryDataReader.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulex {
namespace {

// More rows than one block holds, so that blocks are handed over and reused.
constexpr int kRows = 2600;

//! A memory reader whose move from one row fails, as a damaged page fails a table read.
class TFailingMoveReader : public TMemoryDataReader {
public:
    TFailingMoveReader(std::vector<Row> rows, int failAt)
        : TMemoryDataReader({"N", "T", "Z"}, std::move(rows)), FFailAt(failAt) {}
    void Next() override {
        if (RecordIndex() == FFailAt)
            throw std::runtime_error("page 7 cannot be read");
        TMemoryDataReader::Next();
    }

private:
    int FFailAt;
};

std::vector<TMemoryDataReader::Row> Rows() {
    std::vector<TMemoryDataReader::Row> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({std::to_string(i), std::string(static_cast<std::size_t>(i % 7), 'x'), ""});
    return rows;
}

void SetUpFaults(TMemoryDataReader& reader) {
    reader.SetNulls([](int row, int column) { return column == 2 && row % 3 == 0; });
    reader.SetFailure([](int row, int column) { return column == 1 && row % 500 == 0; });
}

//! What the record loop sees: every row's index, values, NULLs and errors, in order.
std::vector<std::string> Transcript(TDataReader& reader) {
    std::vector<std::string> lines;
    reader.Open();
    try {
        while (reader.HasNext()) {
            std::string line = std::to_string(reader.RecordIndex());
            for (int column = 0; column < reader.ColumnCount(); ++column) {
                try {
                    const std::string_view value = reader.FilteredValue(column);
                    line += "|" + std::string(value);
                    if (value.empty() && reader.IsNull(column))
                        line += "<null>";
                } catch (const std::exception& e) {
                    line += std::string("|error: ") + e.what();
                }
            }
            lines.push_back(line);
            reader.Next();
        }
    } catch (const std::exception& e) {
        lines.push_back(std::string("move failed at ") + std::to_string(reader.RecordIndex()) +
                        ": " + e.what());
    }
    reader.Close();
    return lines;
}

TEST(AheadDataReader, LoopSeesWhatTheInnerReaderGives) {
    struct TCase {
        const char* Name;
        int FailAt; // 0: no failing move
    };
    for (const TCase& test : {TCase{"every row", 0}, TCase{"a move fails", 1500}}) {
        SCOPED_TRACE(test.Name);
        TFailingMoveReader plain(Rows(), test.FailAt ? test.FailAt : kRows + 1);
        TFailingMoveReader inner(Rows(), test.FailAt ? test.FailAt : kRows + 1);
        SetUpFaults(plain);
        SetUpFaults(inner);
        TAheadDataReader ahead(&inner, [] { return true; });
        const std::vector<std::string> expected = Transcript(plain);
        ahead.Open();
        EXPECT_TRUE(ahead.HasNext());
        EXPECT_TRUE(ahead.ReadsAhead());
        EXPECT_EQ(Transcript(ahead), expected);
        EXPECT_EQ(expected.size(), test.FailAt ? 1501u : static_cast<std::size_t>(kRows));
    }
}

TEST(AheadDataReader, ReaderThatMustStayOnItsThreadPassesThrough) {
    TMemoryDataReader plain({"N", "T", "Z"}, Rows());
    TMemoryDataReader inner({"N", "T", "Z"}, Rows());
    SetUpFaults(plain);
    SetUpFaults(inner);
    TAheadDataReader ahead(&inner, [] { return false; });
    ahead.Open();
    EXPECT_TRUE(ahead.HasNext());
    EXPECT_FALSE(ahead.ReadsAhead());
    EXPECT_EQ(Transcript(ahead), Transcript(plain));
}

TEST(AheadDataReader, ClosingEarlyStopsTheReadingThread) {
    TMemoryDataReader inner({"N", "T", "Z"}, Rows());
    TAheadDataReader ahead(&inner, [] { return true; });
    ahead.Open();
    ahead.GotoIndex(3);
    EXPECT_EQ(ahead.RecordIndex(), 3);
    EXPECT_EQ(ahead.FilteredValue(0), "3");
    EXPECT_EQ(ahead.PositionText(), " Row 3");
    EXPECT_THROW(ahead.FilteredValue(3), std::out_of_range);
    ahead.Close();
    EXPECT_FALSE(ahead.ReadsAhead());
}

} // namespace
} // namespace tabulex
