/*
 * Holds the cells of one row at a time and passes each completed row to the format's WriteRow,
 * which encodes it into the shared scratch file. Finish writes the last row and what the format
 * held back, then closes the sheet to further cells.
 */
#include "workbook/WorkbookSheetData.h"

#include "workbook/WorkbookError.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tabulex {

TWorkbookSheetData::TWorkbookSheetData(TWorkbookTempFile& temp, int maxRows, int maxColumns)
    : FTemp(temp), FMaxRows(maxRows), FMaxColumns(maxColumns), FBegin(temp.Size()) {}

TWorkbookCell& TWorkbookSheetData::CellAt(int column, int row) {
    if (FFinished)
        throw std::logic_error("Cells cannot be added to a sheet after another sheet was written");
    if (row < 0 || row >= FMaxRows)
        throw EWorkbookTooLarge("Row " + std::to_string(row + 1) + " is beyond the " +
                                std::to_string(FMaxRows) + " rows a sheet of this format holds");
    if (column < 0 || column >= FMaxColumns)
        throw EWorkbookTooLarge("Column " + std::to_string(column + 1) + " is beyond the " +
                                std::to_string(FMaxColumns) +
                                " columns a sheet of this format holds");
    // Example: once row 5 was written FDoneRow is 5, so rows 5 and 3 throw; while row 7 is
    // pending, row 6 throws and rows 7 and 9 pass.
    if (row <= FDoneRow || (FPendingRow >= 0 && row < FPendingRow))
        throw std::logic_error("Row " + std::to_string(row + 1) +
                               " comes after a later row of the sheet was written");
    // Flushing before switching keeps at most one row's cells in memory.
    if (row != FPendingRow) {
        FlushRow();
        FPendingRow = row;
    }
    // Ascending columns take the fast path; otherwise lower_bound keeps FCells sorted, and an
    // existing cell of that column is returned so the new value replaces the old one.
    if (FCells.empty() || FCells.back().Column < column) {
        FCells.push_back(TWorkbookCell{column});
        return FCells.back();
    }
    auto it = std::lower_bound(FCells.begin(), FCells.end(), column,
                               [](const TWorkbookCell& cell, int c) { return cell.Column < c; });
    if (it == FCells.end() || it->Column != column)
        it = FCells.insert(it, TWorkbookCell{column});
    return *it;
}

void TWorkbookSheetData::SetNumber(int column, int row, double value) {
    TWorkbookCell& cell = CellAt(column, row);
    cell.IsText = false;
    cell.Number = value;
}

void TWorkbookSheetData::SetText(int column, int row, std::uint32_t stringIndex) {
    TWorkbookCell& cell = CellAt(column, row);
    cell.IsText = true;
    cell.StringIndex = stringIndex;
}

// Written rows are already in the scratch file; FPendingRow stays, so the same row can be filled
// again.
void TWorkbookSheetData::DiscardRow(int row) {
    if (row == FPendingRow)
        FCells.clear();
}

// A pending row left empty by DiscardRow writes nothing and changes no extent.
void TWorkbookSheetData::FlushRow() {
    if (FPendingRow < 0 || FCells.empty())
        return;
    WriteRow(FPendingRow, FCells);
    if (FFirstRow < 0)
        FFirstRow = FPendingRow;
    FLastRow = FPendingRow;
    FDoneRow = FPendingRow;
    FFirstColumn =
        FFirstColumn < 0 ? FCells.front().Column : std::min(FFirstColumn, FCells.front().Column);
    FLastColumn = std::max(FLastColumn, FCells.back().Column);
    FCells.clear();
}

// Before any row is written the pending row is first; after that the first written row stays
// first, as rows only ascend.
int TWorkbookSheetData::FirstRow() const {
    return FFirstRow >= 0 || FCells.empty() ? FFirstRow : FPendingRow;
}

int TWorkbookSheetData::LastRow() const {
    return FCells.empty() ? FLastRow : FPendingRow;
}

int TWorkbookSheetData::FirstColumn() const {
    if (FCells.empty())
        return FFirstColumn;
    return FFirstColumn < 0 ? FCells.front().Column : std::min(FFirstColumn, FCells.front().Column);
}

int TWorkbookSheetData::LastColumn() const {
    return FCells.empty() ? FLastColumn : std::max(FLastColumn, FCells.back().Column);
}

// FEnd is read after EndRows so the held-back bytes lie inside Begin..End.
void TWorkbookSheetData::Finish() {
    if (FFinished)
        return;
    FlushRow();
    EndRows();
    FEnd = FTemp.Size();
    FFinished = true;
}

} // namespace tabulex
