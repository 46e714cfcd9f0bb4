#include "source/PartColumnDataReader.h"

#include <charconv>
#include <stdexcept>

namespace tabulex {

TPartColumnDataReader::TPartColumnDataReader(TDataReader* inner,
                                             const std::vector<std::string>* columnIndexes)
    : TNamed(inner), FColumnIndexes(columnIndexes) {}

void TPartColumnDataReader::ParseIndexes() const {
    FParsed.clear();
    for (const std::string& text : *FColumnIndexes) {
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty())
            throw std::invalid_argument("'" + text + "' is not a valid integer value");
        FParsed.push_back(value);
    }
    FParsedValid = true;
}

void TPartColumnDataReader::Open() {
    FParsedValid = false;
    TFilterDataReader::Open();
}

int TPartColumnDataReader::InnerColumn(int column) const {
    if (!FParsedValid || FParsed.size() != FColumnIndexes->size())
        ParseIndexes();
    return FParsed.at(static_cast<std::size_t>(column));
}

std::string TPartColumnDataReader::ColumnName(int column) const {
    int inner = InnerColumn(column);
    return inner == -1 ? std::string() : Inner()->ColumnName(inner);
}

std::string_view TPartColumnDataReader::RawValue(int column) {
    int inner = InnerColumn(column);
    return inner == -1 ? std::string_view() : Inner()->RawValue(inner);
}

bool TPartColumnDataReader::IsNull(int column) {
    const int inner = InnerColumn(column);
    return inner != -1 && Inner()->IsNull(inner);
}

std::string_view TPartColumnDataReader::FilteredValue(int column) {
    int inner = InnerColumn(column);
    return inner == -1 ? std::string_view() : Inner()->FilteredValue(inner);
}

int TPartColumnDataReader::ColumnCount() const {
    return static_cast<int>(FColumnIndexes->size());
}

TPartColumnDataReader* TPartColumnDataReaderAdapter::Wrap(TDataReader* inner,
                                                          const std::vector<std::string>* indexes) {
    FReader = std::make_unique<TPartColumnDataReader>(inner, indexes);
    return FReader.get();
}

} // namespace tabulex
