#pragma once

#include "source/DataReader.h"

#include <array>
#include <charconv>
#include <string>

namespace tabulex::bench {

//! Rows made on the fly: half numbers, half short texts, nothing kept in memory.
class TSyntheticReader : public TDataReader {
public:
    static constexpr int kColumns = 10;

    explicit TSyntheticReader(int rows) : FRows(rows) {}

    void Open() override { FRecordIndex = 1; }
    void Close() override { FRecordIndex = 0; }
    void GotoIndex(int index) override {
        while (FRecordIndex < index)
            Next();
    }
    bool HasNext() override { return FRecordIndex >= 1 && FRecordIndex <= FRows; }
    void Next() override { ++FRecordIndex; }
    std::string ColumnName(int column) const override { return "Field" + std::to_string(column); }
    std::string_view RawValue(int column) override { return Value(FRecordIndex, column, FBuffer); }
    int RecordCount() const override { return FRecordIndex > 0 ? FRows : 0; }
    int ColumnCount() const override { return kColumns; }
    std::string SourceDescription() const override { return "From Synthetic"; }
    std::string BadFileName() const override { return {}; }

    //! The text of (row, column); the same function feeds the plain reference loop.
    static std::string_view Value(int row, int column, std::array<char, 64>& buffer) {
        static constexpr std::string_view kWords[] = {"alpha", "bravo",   "charlie", "delta",
                                                      "echo",  "foxtrot", "golf",    "hotel"};
        if (column % 2 == 0) {
            long long number = static_cast<long long>(row) * (column + 7) % 1000003;
            auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
            return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
        }
        return kWords[(row + column) % 8];
    }

private:
    int FRows;
    std::array<char, 64> FBuffer{};
};

} // namespace tabulex::bench
