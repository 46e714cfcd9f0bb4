#pragma once

#include "workbook/WorkbookSheetData.h"

#include <cstdint>
#include <vector>

namespace tabulex {

//! Rows of a BIFF8 worksheet as Excel lays out its cell table: blocks of up to 32 rows, each
//! its ROW records, then the cells of those rows, then a DBCELL record that indexes them.
//! Numbers go out as RK cells where the value allows (runs of them as MULRK), else as NUMBER
//! records; texts as LABELSST records.
class TBiffSheetData : public TWorkbookSheetData {
public:
    TBiffSheetData(TWorkbookTempFile& temp, std::uint16_t cellFormat);

    //! Positions of the DBCELL records, relative to Begin, for the sheet's INDEX record.
    const std::vector<std::uint32_t>& DbCells() const { return FDbCells; }

    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

protected:
    void WriteRow(int row, std::span<const TWorkbookCell> cells) override;
    void EndRows() override;

private:
    void WriteBlock();
    void EncodeCells(int row, std::span<const TWorkbookCell> cells, std::string& out) const;

    std::uint16_t FFormat;
    int FBlock = -1;
    std::vector<int> FBlockRows;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> FBlockSpans;
    std::string FBlockCells;
    std::vector<std::size_t> FRowStarts;
    std::vector<std::uint32_t> FDbCells;
    std::string FScratch;
};

} // namespace tabulex
