#pragma once

// The SQL window's cached updates: cells edited in the grid are held here, shown in place of
// the values read, and become one UPDATE per row when the navigator posts them.

#include "db/DbRowEdit.h"

#include <QIdentityProxyModel>
#include <map>
#include <string>
#include <vector>

namespace tabulex::ui {

class TGridEdits : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit TGridEdits(QObject* parent = nullptr);

    //! Where the shown rows come from; pending edits are dropped. A target that is not
    //! editable makes every cell read-only.
    void SetTarget(TRowEditTarget target);
    const TRowEditTarget& Target() const { return FTarget; }
    //! Whether edits wait to be posted.
    bool Pending() const { return !FRows.empty(); }
    //! One UPDATE per edited row, in row order. Throws EDbError naming the column and the
    //! text of a value that its column cannot hold.
    std::vector<std::string> Statements() const;
    //! Drops the edits; the cells show the values read again.
    void Cancel();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    //! Edits started waiting, or were posted or cancelled.
    void PendingChanged(bool pending);

private:
    struct TPendingRow {
        std::vector<std::string> KeyValues; //!< as read, before any edit
        std::map<int, QString> Cells;
    };
    void Reset();

    TRowEditTarget FTarget;
    std::map<int, TPendingRow> FRows;
};

} // namespace tabulex::ui
