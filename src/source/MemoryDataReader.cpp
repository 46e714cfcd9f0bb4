#include "source/MemoryDataReader.h"

#include "source/SourceError.h"

#include <stdexcept>

namespace tabulex {

TMemoryDataReader::TMemoryDataReader(std::vector<std::string> columnNames, std::vector<Row> rows)
    : FColumnNames(std::move(columnNames)), FRows(std::move(rows)) {}

void TMemoryDataReader::Open() {
    FOpen = true;
    FRecordIndex = 1;
}

void TMemoryDataReader::Close() {
    FOpen = false;
    FRecordIndex = 0;
}

void TMemoryDataReader::GotoIndex(int index) {
    while (FRecordIndex < index && HasNext())
        Next();
}

bool TMemoryDataReader::HasNext() {
    return FOpen && FRecordIndex >= 1 && FRecordIndex <= static_cast<int>(FRows.size());
}

void TMemoryDataReader::Next() {
    ++FRecordIndex;
}

std::string TMemoryDataReader::ColumnName(int column) const {
    return FColumnNames.at(static_cast<std::size_t>(column));
}

std::string_view TMemoryDataReader::RawValue(int column) {
    if (!HasNext())
        throw std::out_of_range("No current record");
    if (FFails && FFails(FRecordIndex, column))
        throw ESourceError("Cannot read column " + std::to_string(column));
    const Row& row = FRows[static_cast<std::size_t>(FRecordIndex - 1)];
    return column < static_cast<int>(row.size()) ? std::string_view(row[column])
                                                 : std::string_view();
}

int TMemoryDataReader::RecordCount() const {
    return FOpen ? static_cast<int>(FRows.size()) : 0;
}

int TMemoryDataReader::ColumnCount() const {
    return static_cast<int>(FColumnNames.size());
}

} // namespace tabulex
