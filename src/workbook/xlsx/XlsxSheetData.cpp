/*
 * Turns each row handed over by the base class into sheetData XML and streams it straight into the
 * deflater, so only one row's text is held at a time. The constructor builds the tag fragments
 * once with the namespace prefix, column letters are cached as they are first needed, and EndRows
 * closes the compressed segment whose range Rows then reports.
 */
#include "workbook/xlsx/XlsxSheetData.h"

#include "workbook/WorkbookText.h"

#include <charconv>

namespace tabulex {

TXlsxSheetData::TXlsxSheetData(TWorkbookTempFile& temp, std::string prefix)
    : TWorkbookSheetData(temp, MaxRows, MaxColumns), FPrefix(std::move(prefix)),
      FDeflater(temp, Compression) {
    FRowOpen = "<" + FPrefix + "row r=\"";
    FRowClose = "</" + FPrefix + "row>";
    FCellOpen = "<" + FPrefix + "c r=\"";
    FTextValue = "\" t=\"s\"><" + FPrefix + "v>";
    FNumberValue = "\"><" + FPrefix + "v>";
    FValueClose = "</" + FPrefix + "v></" + FPrefix + "c>";
}

// Grows the cache up to column, so each column's letters are computed once.
const std::string& TXlsxSheetData::Column(int column) {
    while (static_cast<int>(FColumns.size()) <= column)
        FColumns.push_back(ColumnLetters(static_cast<int>(FColumns.size())));
    return FColumns[column];
}

void TXlsxSheetData::WriteRow(int row, std::span<const TWorkbookCell> cells) {
    char number[32];
    // References are 1-based, so row 0 is written as r="1" and its cells as "A1", "B1" and so on.
    auto rowEnd = std::to_chars(number, number + sizeof number, row + 1).ptr;
    std::string_view rowText(number, static_cast<std::size_t>(rowEnd - number));
    std::string rowName(rowText);
    FBuffer.clear();
    FBuffer += FRowOpen;
    FBuffer += rowName;
    FBuffer += "\">";
    for (const TWorkbookCell& cell : cells) {
        FBuffer += FCellOpen;
        FBuffer += Column(cell.Column);
        FBuffer += rowName;
        char* end;
        if (cell.IsText) {
            FBuffer += FTextValue;
            end = std::to_chars(number, number + sizeof number, cell.StringIndex).ptr;
        } else {
            FBuffer += FNumberValue;
            // Shortest text that reads back as the same double, "." as decimal separator.
            end = std::to_chars(number, number + sizeof number, cell.Number).ptr;
        }
        FBuffer.append(number, end);
        FBuffer += FValueClose;
    }
    FBuffer += FRowClose;
    FDeflater.Write(FBuffer);
}

void TXlsxSheetData::EndRows() {
    FRows = FDeflater.EndSegment(false);
}

} // namespace tabulex
