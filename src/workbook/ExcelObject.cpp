/*
 * Lists the sheets of an existing workbook for the Excel destination page. It reads the file with
 * TWorkbook and keeps, for each sheet with rows, its name, row count and first-row texts. Sheets
 * and TotalRows are reset before reading and again on failure, so after an exception they are
 * empty rather than partly filled.
 */
#include "workbook/ExcelObject.h"

#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

#include <stdexcept>

namespace tabulex {

std::vector<std::string> TExcelObject::SheetNames() const {
    std::vector<std::string> names;
    for (const TExcelSheetInfo& sheet : Sheets)
        names.push_back(sheet.Name);
    return names;
}

void TNativeExcelObject::ReadFile(const std::string& fileName) {
    Sheets.clear();
    TotalRows = 0;
    TWorkbook book;
    book.SetFileName(fileName);
    try {
        book.Read();
        for (int s = 0; s < book.SheetCount(); ++s) {
            TExcelSheetInfo info;
            info.Name = book.SheetName(s);
            // RowCount is the last used row plus one; a count of zero or less skips the sheet.
            info.RowCount = book.LastUsedRow(s) + 1;
            if (info.RowCount <= 0)
                continue;
            for (int c = 0; c <= book.LastUsedColumn(s); ++c)
                info.FirstRow.push_back(book.GetCellAsString(s, c, 0));
            TotalRows += info.RowCount;
            Sheets.push_back(std::move(info));
        }
    } catch (const std::exception& e) {
        Sheets.clear();
        TotalRows = 0;
        // Any std::exception from reading, including an out-of-range sheet index, is rethrown as
        // EWorkbookFileError carrying the file name.
        throw EWorkbookFileError("Can not read file \"" + fileName +
                                 "\" as Excel file: " + e.what());
    }
}

} // namespace tabulex
