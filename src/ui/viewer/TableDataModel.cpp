#include "ui/viewer/TableDataModel.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"

#include <algorithm>

namespace tabulex::ui {

TTableDataModel::TTableDataModel(TDbConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), FConnection(connection) {}

TTableDataModel::~TTableDataModel() = default;

void TTableDataModel::Open(const std::string& sql) {
    beginResetModel();
    FPages.clear();
    FUse.clear();
    FRows = 0;
    FCount = -2;
    FColumns.clear();
    FQuery = std::make_unique<TDbQuery>(FConnection);
    FQuery->SetFetchRows(kFetchRows);
    FQuery->SetSql(sql);
    try {
        FQuery->Open();
    } catch (...) {
        FQuery.reset();
        FComplete = true;
        endResetModel();
        throw;
    }
    for (int i = 0; i < FQuery->FieldCount(); ++i)
        FColumns << QString::fromStdString(FQuery->FieldName(i));
    FComplete = FQuery->Eof();
    endResetModel();
    if (canFetchMore())
        fetchMore();
}

void TTableDataModel::Close() {
    beginResetModel();
    FQuery.reset();
    FPages.clear();
    FUse.clear();
    FRows = 0;
    FComplete = true;
    FColumns.clear();
    endResetModel();
}

std::int64_t TTableDataModel::RecordCount() {
    if (!FQuery)
        return -1;
    if (FCount == -2) {
        // Counting runs its own statement, so the cursor the grid reads from stays put.
        TDbQuery counter(FConnection);
        counter.SetSql(FQuery->Sql());
        counter.Open();
        FCount = counter.RecordCount();
    }
    return FCount;
}

int TTableDataModel::CachedRows() const {
    int rows = 0;
    for (const auto& [number, page] : FPages)
        rows += static_cast<int>(page.size());
    return rows;
}

int TTableDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRows;
}

int TTableDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TTableDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FRows || role != Qt::DisplayRole)
        return {};
    const TPage& page = Page(index.row() / kPageRows);
    const std::size_t offset = index.row() % kPageRows;
    if (offset >= page.size())
        return {};
    const TRow& row = page[offset];
    return index.column() < static_cast<int>(row.size()) ? QVariant(row[index.column()])
                                                         : QVariant();
}

QVariant TTableDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < FColumns.size() ? QVariant(FColumns[section]) : QVariant();
}

bool TTableDataModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && FQuery && !FComplete;
}

void TTableDataModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    Seek(FRows);
    // Rows are counted before they are announced, so the view never asks for a row the
    // model has not read yet.
    const int read = ReadRows(FRows, kFetchRows);
    FComplete = FQuery->Eof();
    if (read == 0)
        return;
    beginInsertRows({}, FRows, FRows + read - 1);
    FRows += read;
    endInsertRows();
}

std::int64_t TTableDataModel::CursorRow() const {
    return FQuery->Active() && !FQuery->Eof() ? FQuery->RecNo() - 1 : -1;
}

void TTableDataModel::Seek(std::int64_t row) const {
    if (!FQuery->Active() || FQuery->Eof() || CursorRow() > row) {
        FQuery->Close();
        FQuery->Open();
    }
    while (!FQuery->Eof() && CursorRow() < row)
        FQuery->Next();
}

int TTableDataModel::ReadRows(std::int64_t first, int count) const {
    int read = 0;
    for (std::int64_t row = first; read < count && !FQuery->Eof(); ++row, ++read) {
        TPage& page = Touch(static_cast<int>(row / kPageRows));
        const std::size_t offset = row % kPageRows;
        if (page.size() <= offset)
            page.resize(offset + 1);
        TRow& values = page[offset];
        values.resize(FColumns.size());
        for (int column = 0; column < FColumns.size(); ++column) {
            std::string_view text =
                FQuery->IsNull(column) ? std::string_view() : FQuery->AsText(column);
            values[column] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        FQuery->Next();
    }
    Evict();
    return read;
}

TTableDataModel::TPage& TTableDataModel::Touch(int page) const {
    auto used = std::find(FUse.begin(), FUse.end(), page);
    if (used != FUse.end())
        FUse.erase(used);
    FUse.push_front(page);
    return FPages[page];
}

void TTableDataModel::Evict() const {
    while (static_cast<int>(FUse.size()) > kMaxPages) {
        FPages.erase(FUse.back());
        FUse.pop_back();
    }
}

const TTableDataModel::TPage& TTableDataModel::Page(int page) const {
    auto found = FPages.find(page);
    const std::int64_t first = static_cast<std::int64_t>(page) * kPageRows;
    const int wanted = static_cast<int>(std::min<std::int64_t>(kPageRows, FRows - first));
    if (found != FPages.end() && static_cast<int>(found->second.size()) >= wanted) {
        Touch(page);
        return found->second;
    }
    Seek(first);
    ReadRows(first, wanted);
    return FPages[page];
}

} // namespace tabulex::ui
