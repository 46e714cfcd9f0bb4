/*
 * Serves a Qt table model from blocks of kPageRows rows, read through a TRowReader on the
 * connection's TDbWorker. Open posts a job that opens the statement and reads block 0. data() and
 * fetchMore queue missing blocks through Want, and ReadNext sends one block read at a time.
 * Arrived stores each block, grows the row count until the end or the count is known, and signals
 * the view. Every worker answer compares its captured reader with FReader, so answers for a closed
 * or reopened statement are dropped, and Store with Touch keeps at most kMaxPages blocks, evicting
 * the least recently used.
 */
#include "ui/viewer/TableDataModel.h"

#include "ui/run/DbWorker.h"
#include "ui/viewer/RowReader.h"

#include <algorithm>
#include <climits>

namespace tabulex::ui {

namespace {

int Clamped(std::int64_t rows) {
    // The count is 64-bit but Qt rows are int, so a larger result shows as INT_MAX rows.
    return static_cast<int>(std::min<std::int64_t>(rows, INT_MAX));
}

} // namespace

TTableDataModel::TTableDataModel(TDbConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), FConnection(connection), FWorker(TDbWorker::Of(connection)) {}

TTableDataModel::~TTableDataModel() {
    Release();
}

void TTableDataModel::Release() {
    if (!FReader)
        return;
    // The reader is stopped first, so a read interrupted from now on rethrows instead of reopening
    // its cursor.
    FReader->Stop();
    FWorker->Withdraw(this);
    // The reader's statements belong to the worker's thread: they close there.
    FWorker->Post([reader = std::move(FReader)]() mutable { reader.reset(); }, nullptr, {});
    FWanted.clear();
    // Clearing the in-flight mark lets ReadNext send reads again once a new reader exists.
    FInFlight = -1;
}

void TTableDataModel::Open(const std::string& sql, bool countRows) {
    // Close resets the model and hands any previous reader to the worker before the new one is
    // made.
    Close();
    auto reader = std::make_shared<TRowReader>(FConnection, sql);
    FReader = reader;
    FSql = sql;
    FCountRows = countRows;
    struct TFirst {
        QStringList Columns;
        std::vector<TFieldType> Types;
        std::vector<TRow> Rows;
    };
    PostFor(
        *FWorker, this,
        [reader] {
            TFirst first;
            first.Columns = reader->Open();
            first.Types = reader->Types();
            first.Rows = reader->Read(0, kPageRows);
            return first;
        },
        [this, reader, countRows](TFirst first, const std::string& error) {
            // An answer for a reader that was closed or replaced in the meantime is ignored.
            if (reader != FReader)
                return;
            if (!error.empty()) {
                // FBroken stops Want and fetchMore from asking for more blocks until the next
                // Open.
                FBroken = true;
                emit Failed(QString::fromStdString(error));
                return;
            }
            Opening(std::move(first.Columns), std::move(first.Types), std::move(first.Rows),
                    countRows);
        });
}

void TTableDataModel::Reread() {
    if (!FSql.empty())
        Open(std::string(FSql), FCountRows);
}

void TTableDataModel::Opening(QStringList columns, std::vector<TFieldType> types,
                              std::vector<TRow> rows, bool countRows) {
    beginResetModel();
    FColumns = std::move(columns);
    FTypes = std::move(types);
    FRows = static_cast<int>(rows.size());
    // A first block shorter than kPageRows means the result has ended: 120 rows give a count of
    // 120 with no count query.
    FComplete = FRows < kPageRows;
    if (FComplete)
        FCount = FRows;
    Store(0, std::move(rows));
    endResetModel();
    emit Opened();
    if (FComplete)
        emit Counted(FCount);
    else if (countRows)
        PostCount();
}

void TTableDataModel::PostCount() {
    PostFor(
        *FWorker, this, [reader = FReader] { return reader->Count(); },
        [this, reader = FReader](std::int64_t count, const std::string& error) {
            // A count is a courtesy: without it the rows still come as the grid scrolls.
            if (reader == FReader && error.empty() && count >= 0)
                Counting(count);
        });
}

void TTableDataModel::Counting(std::int64_t count) {
    FCount = count;
    FComplete = true;
    const int rows = Clamped(count);
    // The count only ever adds rows: 500 read rows and a count of 12000 insert rows 500 to 11999,
    // whose cells fill as their blocks are read.
    if (rows > FRows) {
        beginInsertRows({}, FRows, rows - 1);
        FRows = rows;
        endInsertRows();
    }
    emit Counted(count);
}

void TTableDataModel::Close() {
    beginResetModel();
    Release();
    FPages.clear();
    FUse.clear();
    FRows = 0;
    // An empty model counts as complete, so canFetchMore asks for nothing.
    FCount = -1;
    FComplete = true;
    FBroken = false;
    FColumns.clear();
    FTypes.clear();
    endResetModel();
}

TFieldType TTableDataModel::ColumnType(int column) const {
    return column >= 0 && column < static_cast<int>(FTypes.size()) ? FTypes[column] : ftUnknown;
}

int TTableDataModel::CachedRows() const {
    int rows = 0;
    for (const auto& [number, page] : FPages)
        rows += static_cast<int>(page.size());
    return rows;
}

bool TTableDataModel::IsCached(int row) const {
    // Only whether the block is stored is checked; row 1234 belongs to block 2.
    return FPages.count(row / kPageRows) > 0;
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
    // Row 1234 is offset 234 of block 2.
    const int number = index.row() / kPageRows;
    auto found = FPages.find(number);
    if (found == FPages.end()) {
        // The cell stays empty until its block arrives.
        Want(number);
        return {};
    }
    Touch(number);
    const std::size_t offset = index.row() % kPageRows;
    // A short last block leaves the rows past its end empty.
    if (offset >= found->second.size())
        return {};
    const TRow& row = found->second[offset];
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
    return !parent.isValid() && FReader && !FComplete && !FBroken;
}

void TTableDataModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        Want(FRows / kPageRows);
}

void TTableDataModel::Want(int page) const {
    // A block already being read is not queued again.
    if (!FReader || FBroken || page == FInFlight)
        return;
    // A repeated ask moves to the front, and the newest ask is read first; past kMaxWanted the
    // oldest ask is dropped.
    auto known = std::find(FWanted.begin(), FWanted.end(), page);
    if (known != FWanted.end())
        FWanted.erase(known);
    FWanted.push_front(page);
    if (FWanted.size() > kMaxWanted)
        FWanted.pop_back();
    ReadNext();
}

void TTableDataModel::ReadNext() const {
    // Only one block read is on the worker at a time, and blocks already stored are skipped.
    while (FInFlight < 0 && !FWanted.empty()) {
        const int page = FWanted.front();
        FWanted.pop_front();
        if (FPages.count(page))
            continue;
        FInFlight = page;
        // Reads can start from const data(), but the answer changes model state, hence the cast.
        auto* self = const_cast<TTableDataModel*>(this);
        PostFor(
            *FWorker, self,
            [reader = FReader, page] {
                return reader->Read(static_cast<std::int64_t>(page) * kPageRows, kPageRows);
            },
            [self, reader = FReader, page](std::vector<TRow> rows, const std::string& error) {
                if (reader != self->FReader)
                    return;
                self->FInFlight = -1;
                if (!error.empty()) {
                    self->FBroken = true;
                    self->FWanted.clear();
                    emit self->Failed(QString::fromStdString(error));
                    return;
                }
                self->Arrived(page, std::move(rows));
                // The next wanted block is read only after this one arrives, which keeps a single
                // read in flight.
                self->ReadNext();
            });
    }
}

void TTableDataModel::Arrived(int page, std::vector<TRow> rows) {
    const int first = page * kPageRows;
    const int read = static_cast<int>(rows.size());
    Store(page, std::move(rows));
    const int end = first + read;
    if (end > FRows && !FComplete) {
        // Before the count is known, the rows grow as they are read.
        beginInsertRows({}, FRows, end - 1);
        FRows = end;
        endInsertRows();
    }
    // A short block marks the end: block 3 with 200 rows ends the result at 1700 rows.
    if (read < kPageRows && !FComplete) {
        FComplete = true;
        FCount = FRows;
        emit Counted(FCount);
    }
    // The refreshed range is clipped to the rows the model has, and its last column is kept at 0
    // or above.
    if (read > 0 && first < FRows)
        emit dataChanged(index(first, 0),
                         index(std::min(end, FRows) - 1, std::max(0, columnCount() - 1)));
    emit BlockRead(first);
}

void TTableDataModel::Store(int page, TPage rows) {
    FPages[page] = std::move(rows);
    // The new block is touched before trimming, so it is the newest and is never the one evicted.
    Touch(page);
    while (static_cast<int>(FUse.size()) > kMaxPages) {
        FPages.erase(FUse.back());
        FUse.pop_back();
    }
}

void TTableDataModel::Touch(int page) const {
    // Checking the front first keeps repeated hits on the same block cheap, since data() touches
    // the block for every cell.
    if (!FUse.empty() && FUse.front() == page)
        return;
    auto used = std::find(FUse.begin(), FUse.end(), page);
    if (used != FUse.end())
        FUse.erase(used);
    FUse.push_front(page);
}

} // namespace tabulex::ui
