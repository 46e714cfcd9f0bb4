#include "source/SourceOptions.h"

#include "log/Log.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"

#include <algorithm>
#include <charconv>

namespace tabulex {

namespace {

constexpr int kSampleRows = 10;

int ParseIndex(std::string_view text) {
    int value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string JoinLines(const std::vector<std::string>& names) {
    return std::string(Trim(Join(names, "\r\n")));
}

} // namespace

TSourceOptions::TSourceOptions() : FTableStruct(std::make_unique<TTableStruct>()) {}
TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::Save(TIniFile& file, const std::string& section) const {
    std::vector<std::string> oneBased;
    for (const std::string& index : SelectedColumnIndexes)
        oneBased.push_back(std::to_string(ParseIndex(index) + 1));
    file.WriteString(section, "Columns", Join(oneBased, "|"));
    file.WriteString(section, "SelectedColumnNames", Join(SelectedColumnNames, "|"));
    file.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::Load(const TIniFile& file, const std::string& section) {
    MapColumns = file.ReadBool(section, "MapColumns", false);
    SelectedColumnIndexes.clear();
    std::string columns(Trim(file.ReadString(section, "Columns")));
    if (!columns.empty())
        for (const std::string& index : Split(columns, "|"))
            SelectedColumnIndexes.push_back(std::to_string(ParseIndex(Trim(index)) - 1));
    std::string names = file.ReadString(section, "SelectedColumnNames");
    SelectedColumnNames = names.empty() ? std::vector<std::string>() : Split(names, "|");
}

bool TSourceOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TSourceOptions&>(other);
    return SelectedColumnIndexes == o.SelectedColumnIndexes &&
           SelectedColumnNames == o.SelectedColumnNames && MapColumns == o.MapColumns;
}

std::string TSourceOptions::Describe() const {
    return TDataConvertModel::Describe() + "\r\nSource:" + SourceDescription();
}

void TSourceOptions::SetReader(std::unique_ptr<TDBReader> reader) {
    FReader = std::move(reader);
}

void TSourceOptions::ReadSourceColumns() {
    OriginColumnNames.clear();
    FSampleRows.clear();
    FTableStruct->Clear();
    PrepareSampleSql();
    FReader->OpenFirst(kSampleRows);
    int columns = FReader->ColumnCount();
    for (int i = 0; i < columns; ++i)
        OriginColumnNames.push_back(FReader->ColumnName(i));
    int rows = std::min(FReader->RecordCount(), kSampleRows);
    for (int r = 0; r < rows && FReader->HasNext(); ++r) {
        if (r > 0)
            FReader->Next();
        if (!FReader->HasNext())
            break;
        std::vector<std::string> row;
        for (int i = 0; i < columns; ++i)
            row.emplace_back(FReader->RawValue(i));
        FSampleRows.push_back(std::move(row));
    }
    FReader->Close();
}

void TSourceOptions::ValidateSelection() {
    int last = static_cast<int>(OriginColumnNames.size()) - 1;
    bool fits = std::all_of(SelectedColumnIndexes.begin(), SelectedColumnIndexes.end(),
                            [&](const std::string& index) { return ParseIndex(index) <= last; });
    if (fits)
        return;
    // The selection quietly becomes every column, as before; the log says why.
    TLog::GetLogger().Warn("The stored column choice (" + Join(SelectedColumnIndexes, ",") +
                           ") does not fit the " + std::to_string(last + 1) +
                           " columns of the source; all columns are exported.");
    TLog::GetLogger("cmdline").Warn("Column choice dropped for " + ItemName + ": the source has " +
                                    std::to_string(last + 1) + " columns.");
    SelectedColumnIndexes.clear();
}

void TSourceOptions::SelectAll() {
    SelectedColumnIndexes.clear();
    for (std::size_t i = 0; i < OriginColumnNames.size(); ++i)
        SelectedColumnIndexes.push_back(std::to_string(i));
    SelectedColumnNames = OriginColumnNames;
}

bool TSourceOptions::IsAllSelected() const {
    if (!SelectedColumnNames.empty())
        return JoinLines(SelectedColumnNames) == JoinLines(OriginColumnNames);
    return SelectedColumnIndexes.size() == OriginColumnNames.size();
}

void TSourceOptions::PrepareConvert() {
    ReadSourceColumns();
    ValidateSelection();
    if (SelectedColumnIndexes.empty())
        SelectAll();
    SetupTableStruct();
    PrepareExportSql();
}

TDataReader* TSourceOptions::DataReader() {
    return FReader.get();
}

} // namespace tabulex
