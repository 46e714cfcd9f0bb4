#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace tabulex {

//! The used area of a sheet, 0-based; -1 throughout when the sheet has no cells.
struct TWorkbookExtent {
    int FirstRow = -1;
    int LastRow = -1;
    int FirstColumn = -1;
    int LastColumn = -1;

    bool Empty() const { return LastRow < 0; }
    void AddRow(int row) {
        FirstRow = FirstRow < 0 ? row : std::min(FirstRow, row);
        LastRow = std::max(LastRow, row);
    }
    void AddCell(int column, int row) {
        AddRow(row);
        FirstColumn = FirstColumn < 0 ? column : std::min(FirstColumn, column);
        LastColumn = std::max(LastColumn, column);
    }
};

//! A workbook file that was read: its sheets as the file holds them.
class TWorkbookSource {
public:
    virtual ~TWorkbookSource() = default;
    virtual int SheetCount() const = 0;
    virtual const std::string& SheetName(int sheet) const = 0;
    //! False for chart sheets, macro sheets and the like, which take no cells.
    virtual bool IsWorksheet(int sheet) const = 0;
    //! Rows count as used when they carry cells or formatting, so rows added below the last
    //! used row never come before a row of the file.
    virtual TWorkbookExtent Extent(int sheet) = 0;
    //! The displayed text of a cell; empty when there is none.
    virtual std::string CellText(int sheet, int column, int row) = 0;
    //! Number of texts in the file's shared string table; new texts are numbered after them.
    virtual std::uint32_t StringCount() const = 0;
};

} // namespace tabulex
