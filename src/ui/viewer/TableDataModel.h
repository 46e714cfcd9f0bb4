#pragma once

// A grid model over the rows of one statement. Every read runs on the connection's database
// worker: the grid opens at once, blocks of rows arrive as the view asks for them (empty
// cells stand in meanwhile), and once the count is known the model has every row, so the
// scroll bar spans the whole result. Only a bounded number of blocks stays in memory.

#include "model/FieldType.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tabulex {
class TDbConnection;
} // namespace tabulex

namespace tabulex::ui {

class TDbWorker;
class TRowReader;

class TTableDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    //! Rows per block read on the worker; at most kMaxPages blocks are kept.
    static constexpr int kPageRows = 500;
    static constexpr int kMaxPages = 8;
    //! Blocks asked for and not read yet that are remembered; older ones are dropped, so
    //! that dragging the scroll bar reads where it stopped, not every place it passed.
    static constexpr std::size_t kMaxWanted = 8;

    explicit TTableDataModel(TDbConnection& connection, QObject* parent = nullptr);
    ~TTableDataModel() override;

    //! Starts the statement on the worker; Opened or Failed follow, then Counted when
    //! countRows is set.
    void Open(const std::string& sql, bool countRows = true);
    //! Runs the statement again, as Open did: the file changed under the rows shown.
    void Reread();
    //! Stops what the model waits for (a running statement ends at once) and empties it.
    void Close();
    //! The number of rows of the whole result, or -1 while it is not known.
    std::int64_t RecordCount() const { return FCount; }
    //! The statement the model shows.
    const std::string& Sql() const { return FSql; }
    //! A column's field type (ftUnknown before the statement ran).
    TFieldType ColumnType(int column) const;
    //! Rows held in memory now (never more than kPageRows * kMaxPages).
    int CachedRows() const;
    //! Whether the rows of a row's block are in memory.
    bool IsCached(int row) const;
    //! Whether a read is asked for or running.
    bool Reading() const { return FInFlight >= 0 || !FWanted.empty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    //! The statement runs and its first rows are shown.
    void Opened();
    //! The rows of the whole result are known, and the model has that many.
    void Counted(qint64 count);
    //! A block of rows arrived.
    void BlockRead(int firstRow);
    //! Opening, counting or reading failed; the message is the database's.
    void Failed(const QString& message);

private:
    using TRow = std::vector<QString>;
    using TPage = std::vector<TRow>;

    void Opening(QStringList columns, std::vector<TFieldType> types, std::vector<TRow> rows,
                 bool countRows);
    void PostCount();
    void Counting(std::int64_t count);
    //! Asks for a block; the newest ask is read first.
    void Want(int page) const;
    void ReadNext() const;
    void Arrived(int page, std::vector<TRow> rows);
    void Store(int page, TPage rows);
    void Touch(int page) const;
    void Release();

    TDbConnection& FConnection;
    std::shared_ptr<TDbWorker> FWorker;
    std::shared_ptr<TRowReader> FReader;
    QStringList FColumns;
    std::vector<TFieldType> FTypes;
    std::string FSql;
    bool FCountRows = true;
    int FRows = 0;
    bool FComplete = true;
    bool FBroken = false;
    std::int64_t FCount = -1;
    std::unordered_map<int, TPage> FPages;
    //! Block numbers, most recently used first.
    mutable std::list<int> FUse;
    mutable std::deque<int> FWanted;
    mutable int FInFlight = -1;
};

} // namespace tabulex::ui
