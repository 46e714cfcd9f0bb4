/*
 * A table model for the columns map grid. It holds one TColumnMapRow per source column and shows
 * five columns, or six when it is built with the IsNumeric column. Include and IsNumeric are check
 * boxes set through CheckStateRole, Destination Column, Date Format and NullIf are edited as text,
 * and Source Column is read only. SetRows replaces every row with a model reset. Edits made
 * through setData or SetAllIncluded emit dataChanged, which the grid and the controller's change
 * handler listen to.
 */
#include "ui/columnmap/ColumnMapModel.h"

namespace tabulex::ui {

TColumnMapModel::TColumnMapModel(bool withIsNumeric, QObject* parent)
    : QAbstractTableModel(parent), FWithIsNumeric(withIsNumeric) {}

int TColumnMapModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TColumnMapModel::columnCount(const QModelIndex& parent) const {
    // colIsNumeric is the last enumerator, so leaving it out needs only a smaller count; the other
    // columns keep their numbers.
    return parent.isValid() ? 0 : (FWithIsNumeric ? 6 : 5);
}

QVariant TColumnMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* names[] = {"Include",     "Source Column", "Destination Column",
                                  "Date Format", "NullIf",        "IsNumeric"};
    // The six names follow the TColumn order; any section outside 0 to 5 gets an empty variant.
    return section >= 0 && section < 6 ? QString(names[section]) : QVariant();
}

Qt::ItemFlags TColumnMapModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case colInclude:
    case colIsNumeric:
        return flags | Qt::ItemIsUserCheckable;
    case colDest:
    case colDateFormat:
    case colNullIf:
        return flags | Qt::ItemIsEditable;
    default:
        return flags;
    }
}

QVariant TColumnMapModel::data(const QModelIndex& index, int role) const {
    // A row past the end gives no data. A column past the enumerators falls through to the default
    // case, which also gives no data.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TColumnMapRow& row = FRows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::CheckStateRole && (column == colInclude || column == colIsNumeric))
        return (column == colInclude ? row.Include : row.IsNumeric) ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case colSource:
        return row.Source;
    case colDest:
        return row.Dest;
    case colDateFormat:
        return row.DateFormat;
    case colNullIf:
        return row.NullIf;
    default:
        return {};
    }
}

bool TColumnMapModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    TColumnMapRow& row = FRows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::CheckStateRole && (column == colInclude || column == colIsNumeric)) {
        // Only a full Qt::Checked counts as on; Unchecked and PartiallyChecked both clear the
        // flag.
        bool on = value.toInt() == Qt::Checked;
        (column == colInclude ? row.Include : row.IsNumeric) = on;
    } else if (role == Qt::EditRole && column == colDest) {
        row.Dest = value.toString();
    } else if (role == Qt::EditRole && column == colDateFormat) {
        row.DateFormat = value.toString();
    } else if (role == Qt::EditRole && column == colNullIf) {
        row.NullIf = value.toString();
    } else {
        // Source Column, and any other role or column, is refused without emitting a signal.
        return false;
    }
    // Only the changed role is named, so listeners can tell a tick from a text edit.
    emit dataChanged(index, index, {role});
    return true;
}

void TColumnMapModel::SetRows(std::vector<TColumnMapRow> rows) {
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

void TColumnMapModel::SetAllIncluded(bool include) {
    // With no rows, index(rowCount() - 1, ...) would name row -1, so an empty model returns before
    // emitting.
    if (FRows.empty())
        return;
    for (TColumnMapRow& row : FRows)
        row.Include = include;
    emit dataChanged(index(0, colInclude), index(rowCount() - 1, colInclude), {Qt::CheckStateRole});
}

} // namespace tabulex::ui
