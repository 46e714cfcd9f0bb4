#pragma once

// A grid model over the rows of one statement that reads its rows as the view asks for them
// and keeps only a bounded window of them, so that a table of any size fits in memory.

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tabulex {
class TDbConnection;
class TDbQuery;
} // namespace tabulex

namespace tabulex::ui {

class TTableDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    //! Rows handed to the view by each fetchMore.
    static constexpr int kFetchRows = 50;
    //! Rows per cached page; at most kMaxPages pages are kept.
    static constexpr int kPageRows = 500;
    static constexpr int kMaxPages = 8;

    explicit TTableDataModel(TDbConnection& connection, QObject* parent = nullptr);
    ~TTableDataModel() override;

    //! Runs the statement and shows its first rows; throws the database's error.
    void Open(const std::string& sql);
    void Close();
    //! The number of rows of the whole result, or -1 when it cannot be counted.
    std::int64_t RecordCount();
    //! Rows held in memory now (never more than kPageRows * kMaxPages).
    int CachedRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    using TRow = std::vector<QString>;
    using TPage = std::vector<TRow>;

    //! The page holding a row, read again from the statement when it was dropped.
    const TPage& Page(int page) const;
    //! Puts the statement's cursor on a row, reopening it when the row lies behind.
    void Seek(std::int64_t row) const;
    //! Reads rows from the cursor into their pages until count rows or the end.
    int ReadRows(std::int64_t first, int count) const;
    TPage& Touch(int page) const;
    void Evict() const;
    std::int64_t CursorRow() const;

    TDbConnection& FConnection;
    std::unique_ptr<TDbQuery> FQuery;
    QStringList FColumns;
    int FRows = 0;
    bool FComplete = true;
    std::int64_t FCount = -2;
    mutable std::unordered_map<int, TPage> FPages;
    //! Page numbers, most recently used first.
    mutable std::list<int> FUse;
};

} // namespace tabulex::ui
