/*
 * Shows a result as a table view with rows of one fixed height and a record-number header at least
 * 30 pixels wide. It also keeps its own note of what its clicks selected. Each click path (column
 * title, row header, cell, corner button) calls one Select method, which sets FSelection and then
 * moves the view's selection or current index to match. Callers read Selection and CurrentRecord
 * to act on it. They call FitIndicator when the row count changes and CommitEdit before using
 * edited values.
 */
#include "ui/sql/PanDBGrid.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QHeaderView>
#include <algorithm>

namespace tabulex::ui {

namespace {
constexpr int kIndicatorWidth = 30;
}

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent) {
    setAlternatingRowColors(true);
    // Rows of one height, so that the grid never measures rows it has not read.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels above the font's line height; ChooseFont in the form repeats this formula when
    // the font changes.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(kIndicatorWidth);
    // Sizing to contents looks at only 50 rows, which bounds the cost of CapColumns on a large
    // result.
    horizontalHeader()->setResizeContentsPrecision(50);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectColumn);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectRecord);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        SelectCell(index.row(), index.column());
        emit CellClicked(index.row(), index.column());
    });
    // The corner button selects all on its own; the mode follows it.
    if (auto* corner = findChild<QAbstractButton*>())
        connect(corner, &QAbstractButton::clicked, this, &TPanDBGrid::SelectEverything);
}

int TPanDBGrid::CurrentRecord() const {
    if (!model() || model()->rowCount() == 0)
        return -1;
    const int row = currentIndex().row();
    // With rows but no current index (row -1), the first record counts as current, so copy and
    // paste still have a record to act on.
    return row < 0 ? 0 : row;
}

void TPanDBGrid::CapColumns(int maximum) {
    resizeColumnsToContents();
    for (int column = 0; model() && column < model()->columnCount(); ++column)
        if (columnWidth(column) > maximum)
            setColumnWidth(column, maximum);
}

void TPanDBGrid::FitIndicator() {
    const int rows = model() ? model()->rowCount() : 0;
    // Example: 1234 rows in a 12-pixel font want 12 * 4 + 11 = 59 pixels. The width only grows, so
    // a smaller later result keeps the wider header.
    const int digits = static_cast<int>(QString::number(std::max(rows, 1)).size());
    const int wanted = QFontInfo(font()).pixelSize() * digits + 11;
    if (wanted > verticalHeader()->minimumWidth())
        verticalHeader()->setMinimumWidth(wanted);
}

void TPanDBGrid::ResetSelection() {
    FSelection = {};
    clearSelection();
}

void TPanDBGrid::SelectColumn(int column) {
    FSelection = {TDBGridSelectOptions::OneColumn, column, -1};
    selectColumn(column);
}

void TPanDBGrid::SelectRecord(int record) {
    FSelection = {TDBGridSelectOptions::OneRow, -1, record};
    // The current index keeps its column (0 when there is none), so the cursor moves to the row
    // without jumping sideways.
    setCurrentIndex(model()->index(record, std::max(0, currentIndex().column())));
    selectRow(record);
}

void TPanDBGrid::SelectCell(int record, int column) {
    FSelection = {TDBGridSelectOptions::OneCell, column, record};
    // Only the current index moves here; the selection shown is left to the view.
    setCurrentIndex(model()->index(record, column));
}

void TPanDBGrid::SelectEverything() {
    FSelection = {TDBGridSelectOptions::All, -1, -1};
    selectAll();
}

void TPanDBGrid::CommitEdit() {
    QWidget* editor = focusWidget();
    // Nothing happens unless an editor is open, has focus and lies inside this grid; commitData
    // passes its text to the model's setData.
    if (state() != EditingState || !editor || !isAncestorOf(editor))
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace tabulex::ui
