#pragma once

#include "workbook/WorkbookTempFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabulex {

//! One cell that the program writes: a number or a text of the shared string table.
struct TWorkbookCell {
    int Column = 0;
    bool IsText = false;
    double Number = 0;
    std::uint32_t StringIndex = 0;
};

//! The rows that the program adds to one sheet, streamed to the workbook's scratch file in
//! the sheet format's own encoding as soon as each row is complete. Rows come in ascending
//! order; the cells of the row being filled may come in any column order and replace each
//! other. Nothing but the row being filled stays in memory.
class TWorkbookSheetData {
public:
    TWorkbookSheetData(TWorkbookTempFile& temp, int maxRows, int maxColumns);
    virtual ~TWorkbookSheetData() = default;

    void SetNumber(int column, int row, double value);
    void SetText(int column, int row, std::uint32_t stringIndex);
    //! Drops the cells of row if it is the row being filled.
    void DiscardRow(int row);
    //! Writes out the row being filled and anything the format keeps back; no cell may follow.
    void Finish();
    bool Finished() const { return FFinished; }
    bool Empty() const { return FLastRow < 0 && FCells.empty(); }
    //! Extent of the cells given so far, the row being filled included; -1 while none.
    int FirstRow() const;
    int LastRow() const;
    int FirstColumn() const;
    int LastColumn() const;
    //! Range of the encoded rows in the scratch file.
    std::uint64_t Begin() const { return FBegin; }
    std::uint64_t End() const { return FEnd; }

protected:
    //! Encodes one complete row; cells are in ascending column order and not empty.
    virtual void WriteRow(int row, std::span<const TWorkbookCell> cells) = 0;
    //! Writes what the format held back (a block of rows); called once by Finish.
    virtual void EndRows() {}
    //! The offset that the next appended byte gets, relative to Begin.
    std::uint64_t Position() const { return FTemp.Size() - FBegin; }
    void Append(std::string_view bytes) { FTemp.Append(bytes); }

private:
    TWorkbookCell& CellAt(int column, int row);
    void FlushRow();

    TWorkbookTempFile& FTemp;
    int FMaxRows;
    int FMaxColumns;
    std::uint64_t FBegin;
    std::uint64_t FEnd = 0;
    bool FFinished = false;
    int FPendingRow = -1;
    int FDoneRow = -1;
    std::vector<TWorkbookCell> FCells;
    int FFirstRow = -1;
    int FLastRow = -1;
    int FFirstColumn = -1;
    int FLastColumn = -1;
};

} // namespace tabulex
