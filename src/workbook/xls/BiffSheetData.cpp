/*
 * Encodes streamed worksheet rows into BIFF8 cell-table bytes. WriteRow buffers the rows of one
 * 32-row block, along with their column spans and where each row's cells begin in FBlockCells.
 * When a row from another block arrives, or EndRows runs, WriteBlock emits that block's ROW
 * records, its buffered cells and a DBCELL record. It passes them to Append and keeps the DBCELL's
 * position for the INDEX record. EndRows has to follow the last row, or the final block is never
 * written.
 */
#include "workbook/xls/BiffSheetData.h"

#include "workbook/xls/BiffRecord.h"

namespace tabulex {

namespace {
// A ROW record is the 4-byte header plus the 16 data bytes that WriteBlock writes; the first
// DBCELL offset is measured from the end of the first ROW record.
constexpr std::size_t kRowRecordSize = 20;
// MULRK data spends 6 bytes on row, first column and last column, and 6 more per entry (format
// plus RK value), so this is how many entries fit in one record's data.
constexpr std::size_t kMaxRkInRecord = (kBiffMaxData - 6) / 6;
} // namespace

TBiffSheetData::TBiffSheetData(TWorkbookTempFile& temp, std::uint16_t cellFormat)
    : TWorkbookSheetData(temp, MaxRows, MaxColumns), FFormat(cellFormat) {}

void TBiffSheetData::EncodeCells(int row, std::span<const TWorkbookCell> cells,
                                 std::string& out) const {
    std::string data;
    std::size_t i = 0;
    while (i < cells.size()) {
        const TWorkbookCell& cell = cells[i];
        data.clear();
        AppendLe16(data, static_cast<std::uint16_t>(row));
        AppendLe16(data, static_cast<std::uint16_t>(cell.Column));
        if (cell.IsText) {
            AppendLe16(data, FFormat);
            AppendLe32(data, cell.StringIndex);
            BiffAppendRecord(out, btLabelSst, data);
            ++i;
            continue;
        }
        // When BiffEncodeRk yields no value, the number has no RK form and goes out as an 8-byte
        // NUMBER record instead.
        auto rk = BiffEncodeRk(cell.Number);
        if (!rk) {
            AppendLe16(data, FFormat);
            AppendLeDouble(data, cell.Number);
            BiffAppendRecord(out, btNumber, data);
            ++i;
            continue;
        }
        // A run of RK cells in adjacent columns becomes one MULRK record.
        std::size_t end = i + 1;
        std::vector<std::uint32_t> run{*rk};
        while (end < cells.size() && run.size() < kMaxRkInRecord && !cells[end].IsText &&
               cells[end].Column == cells[end - 1].Column + 1) {
            auto next = BiffEncodeRk(cells[end].Number);
            if (!next)
                break;
            run.push_back(*next);
            ++end;
        }
        for (std::uint32_t value : run) {
            AppendLe16(data, FFormat);
            AppendLe32(data, value);
        }
        // A one-cell run is already laid out as an RK record, which is a MULRK entry without the
        // trailing last column.
        if (run.size() == 1) {
            BiffAppendRecord(out, btRk, data);
        } else {
            AppendLe16(data, static_cast<std::uint16_t>(cells[end - 1].Column));
            BiffAppendRecord(out, btMulRk, data);
        }
        i = end;
    }
}

void TBiffSheetData::WriteRow(int row, std::span<const TWorkbookCell> cells) {
    // Rows 0 to 31 form block 0, so row 40 flushes block 0 before joining block 1; FBlock starts
    // at -1 and WriteBlock does nothing while no rows are buffered.
    if (row / 32 != FBlock)
        WriteBlock();
    FBlock = row / 32;
    FBlockRows.push_back(row);
    // The span is stored as first column and one past the last column.
    FBlockSpans.emplace_back(static_cast<std::uint16_t>(cells.front().Column),
                             static_cast<std::uint16_t>(cells.back().Column + 1));
    // The offset of this row's first cell within the block's cells, from which the DBCELL offsets
    // are computed.
    FRowStarts.push_back(FBlockCells.size());
    EncodeCells(row, cells, FBlockCells);
}

void TBiffSheetData::WriteBlock() {
    if (FBlockRows.empty())
        return;
    FScratch.clear();
    std::string data;
    for (std::size_t i = 0; i < FBlockRows.size(); ++i) {
        data.clear();
        AppendLe16(data, static_cast<std::uint16_t>(FBlockRows[i]));
        AppendLe16(data, FBlockSpans[i].first);
        AppendLe16(data, FBlockSpans[i].second);
        AppendLe16(data, 0x00FF); // default height
        AppendLe16(data, 0);
        AppendLe16(data, 0);
        AppendLe16(data, 0x0100); // the reserved bit that must be set
        AppendLe16(data, 0x000F); // default cell format
        BiffAppendRecord(FScratch, btRow, data);
    }
    std::size_t firstRow = 0;
    std::size_t cellsStart = FScratch.size();
    FScratch += FBlockCells;
    // DBCELL: back to the first ROW, then from each row's first cell to the next one's.
    data.clear();
    std::size_t dbCell = FScratch.size();
    AppendLe32(data, static_cast<std::uint32_t>(dbCell - firstRow));
    // Starting at the end of the first ROW record: with two rows, cellsStart is 40, so the first
    // offset is 40 - 20 = 20 and the second is the distance between the two rows' first cells.
    std::size_t previous = kRowRecordSize;
    for (std::size_t start : FRowStarts) {
        AppendLe16(data, static_cast<std::uint16_t>(cellsStart + start - previous));
        previous = cellsStart + start;
    }
    BiffAppendRecord(FScratch, btDbCell, data);
    // Position() is read before Append, so this is where the DBCELL lands relative to the sheet
    // data's start.
    FDbCells.push_back(static_cast<std::uint32_t>(Position() + dbCell));
    Append(FScratch);
    // The block buffers are emptied so the next block starts fresh.
    FBlockRows.clear();
    FBlockSpans.clear();
    FBlockCells.clear();
    FRowStarts.clear();
}

void TBiffSheetData::EndRows() {
    WriteBlock();
}

} // namespace tabulex
