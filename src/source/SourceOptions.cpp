#include "source/SourceOptions.h"

#include "log/Log.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "source/SourceError.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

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
                            [&](const std::string& index) {
                                const int i = ParseIndex(index);
                                return i >= 0 && i <= last;
                            });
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

void TSourceOptions::IndexesFromNames() {
    // A choice stored by names alone (the older "SelectedFields", or a hand-made file) is
    // turned into positions; a name the source lacks fails the item rather than silently
    // exporting other columns.
    if (!SelectedColumnIndexes.empty() || SelectedColumnNames.empty())
        return;
    for (const std::string& name : SelectedColumnNames) {
        auto found =
            std::find_if(OriginColumnNames.begin(), OriginColumnNames.end(),
                         [&](const std::string& origin) { return SameText(origin, name); });
        if (found == OriginColumnNames.end()) {
            SelectedColumnIndexes.clear();
            throw ESourceNotFound("The chosen column \"" + name + "\" is not a column of " +
                                  ItemName + ".");
        }
        SelectedColumnIndexes.push_back(std::to_string(found - OriginColumnNames.begin()));
    }
}

void TSourceOptions::NamesFromIndexes() {
    // A choice stored by positions alone ("Columns" without "SelectedColumnNames") names its
    // columns, which is what a query's column wrapper reads.
    if (!SelectedColumnNames.empty())
        return;
    for (const std::string& index : SelectedColumnIndexes)
        SelectedColumnNames.push_back(
            OriginColumnNames[static_cast<std::size_t>(ParseIndex(index))]);
}

void TSourceOptions::PrepareConvert() {
    ReadSourceColumns();
    IndexesFromNames();
    ValidateSelection();
    if (SelectedColumnIndexes.empty())
        SelectAll();
    else
        NamesFromIndexes();
    SetupTableStruct();
    PrepareExportSql();
}

bool TSourceOptions::SelectColumnsByName(const std::vector<std::string>& names) {
    std::vector<std::string> indexes;
    std::vector<std::string> chosen;
    for (const std::string& name : names) {
        auto found =
            std::find_if(OriginColumnNames.begin(), OriginColumnNames.end(),
                         [&](const std::string& origin) { return SameText(origin, name); });
        if (found == OriginColumnNames.end())
            return false;
        indexes.push_back(std::to_string(found - OriginColumnNames.begin()));
        chosen.push_back(*found);
    }
    SelectedColumnIndexes = std::move(indexes);
    SelectedColumnNames = std::move(chosen);
    SetupTableStruct();
    PrepareExportSql();
    return true;
}

TDataReader* TSourceOptions::DataReader() {
    return FReader.get();
}

} // namespace tabulex
