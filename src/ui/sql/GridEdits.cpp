/*
 * Holds grid edits as a proxy over the result model. setData records the text for each row and
 * column in FRows, and data shows that text, in italics, in place of the value read. Statements
 * turns each edited row into one UPDATE, using the key values captured from the source. The target
 * decides which columns flags marks editable and which key columns are captured. SetTarget, Cancel
 * and a model reset all empty FRows, and PendingChanged fires when FRows goes from empty to
 * non-empty and back.
 */
#include "ui/sql/GridEdits.h"

#include <QFont>

namespace tabulex::ui {

TGridEdits::TGridEdits(QObject* parent) : QIdentityProxyModel(parent) {
    // A new result or a reread drops edits made on rows that are gone.
    connect(this, &QAbstractItemModel::modelReset, this, &TGridEdits::Reset);
}

void TGridEdits::SetTarget(TRowEditTarget target) {
    // The view asks for flags when an edit starts; nothing shown changes but the edits.
    Cancel();
    FTarget = std::move(target);
}

// Unlike Cancel, no dataChanged is sent: after a model reset the view reads every cell again
// anyway.
void TGridEdits::Reset() {
    if (FRows.empty())
        return;
    FRows.clear();
    emit PendingChanged(false);
}

void TGridEdits::Cancel() {
    if (FRows.empty())
        return;
    // FRows is ordered by row, so its first and last keys bound every edited row; for example,
    // edits in rows 3 and 9 repaint rows 3 to 9 across all columns.
    const int first = FRows.begin()->first;
    const int last = FRows.rbegin()->first;
    FRows.clear();
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    emit PendingChanged(false);
}

// Each UPDATE finds its row by the key values captured at the row's first edit, so an edited key
// column still matches the row as it was read.
std::vector<std::string> TGridEdits::Statements() const {
    std::vector<std::string> statements;
    for (const auto& [row, pending] : FRows) {
        TRowEdit edit;
        edit.KeyValues = pending.KeyValues;
        for (const auto& [column, text] : pending.Cells)
            edit.Cells.emplace_back(column, text.toStdString());
        statements.push_back(RowUpdateStatement(FTarget, edit));
    }
    return statements;
}

Qt::ItemFlags TGridEdits::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (FTarget.EditableColumn(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TGridEdits::data(const QModelIndex& index, int role) const {
    // Only the display and edit roles of an edited cell are replaced, plus an italic font; every
    // other role and cell comes from the source.
    const auto row = FRows.find(index.row());
    if (row != FRows.end()) {
        const auto cell = row->second.Cells.find(index.column());
        if (cell != row->second.Cells.end()) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return cell->second;
            if (role == Qt::FontRole) {
                QFont font;
                font.setItalic(true);
                return font;
            }
        }
    }
    return QIdentityProxyModel::data(index, role);
}

bool TGridEdits::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !FTarget.EditableColumn(index.column()))
        return false;
    const QString text = value.toString();
    // Compared with data(), so retyping what the cell already shows creates no edit and still
    // reports success.
    if (text == data(index, Qt::EditRole).toString())
        return true;
    // Taken before try_emplace, so PendingChanged(true) fires only for the first edit after an
    // empty state.
    const bool first = FRows.empty();
    // Key values are read from the source, not through data(), and only when the row is new, so
    // later edits never change which row the UPDATE targets.
    auto [row, added] = FRows.try_emplace(index.row());
    if (added)
        for (const int column : FTarget.Key)
            row->second.KeyValues.push_back(
                QIdentityProxyModel::data(this->index(index.row(), column))
                    .toString()
                    .toStdString());
    row->second.Cells[index.column()] = text;
    emit dataChanged(index, index);
    if (first)
        emit PendingChanged(true);
    return true;
}

} // namespace tabulex::ui
