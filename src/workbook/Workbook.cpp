/*
 * Implements the workbook model that reads an existing .xls or .xlsx file, adds sheets and cells
 * to it, and saves it. Read opens a BIFF or XLSX source and lists its sheets. Cells go into
 * per-sheet data objects that are created on first write and share one scratch file, and only one
 * sheet's data is active at a time. Text cells hold indices into a shared string table, numbered
 * after the source's own strings. SaveAs hands the whole model to the BIFF or XLSX saver according
 * to the version, and Write saves through an output file that is committed once saving returns.
 */
#include "workbook/Workbook.h"

#include "log/Log.h"
#include "platform/OutputFile.h"
#include "platform/Strings.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookSource.h"
#include "workbook/WorkbookTempFile.h"
#include "workbook/WorkbookText.h"
#include "workbook/xls/BiffSaver.h"
#include "workbook/xls/BiffSheetData.h"
#include "workbook/xls/BiffSource.h"
#include "workbook/xlsx/XlsxPackage.h"
#include "workbook/xlsx/XlsxSaver.h"
#include "workbook/xlsx/XlsxSheetData.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace tabulex {

// The extension decides first. Otherwise any file that does not start with the zip signature
// "PK\3\4" is read as BIFF, including a file that cannot be opened or is shorter than four bytes.
bool ReadsAsBiff(const std::filesystem::path& path) {
    std::string extension = LowerCase(path.extension().string());
    if (extension == ".xls" || extension == ".xlm")
        return true;
    std::ifstream in(path, std::ios::binary);
    char signature[4] = {};
    in.read(signature, 4);
    return !(in.gcount() == 4 && signature[0] == 'P' && signature[1] == 'K' && signature[2] == 3 &&
             signature[3] == 4);
}

TWorkbook::TWorkbook() = default;
TWorkbook::~TWorkbook() {
    // A sheet's rows may still be compressed into the scratch file by a thread of its own:
    // the sheets end before the file does.
    FSheets.clear();
}

void TWorkbook::SetVersion(TWorkbookVersion version) {
    if (version == FVersion)
        return;
    // The version cannot change once a source is open or the scratch file exists; setting the same
    // version again is always allowed.
    if (Source() || FTemp)
        throw std::logic_error("The version of a workbook is set before anything is added");
    FVersion = version;
}

void TWorkbook::Read() {
    // Everything from an earlier read or from added cells is dropped first, so a second Read
    // starts over.
    FSheets.clear();
    FActive = nullptr;
    FStrings.Clear();
    FTemp.reset();
    FBiff.reset();
    FXlsx.reset();
    if (ReadsAsBiff(FFileName)) {
        FBiff = std::make_unique<TBiffSource>(FFileName);
        // The version follows the kind of source read, replacing any version set before.
        FVersion = TWorkbookVersion::Excel97;
    } else {
        FXlsx = std::make_unique<TXlsxSource>(FFileName);
        FVersion = TWorkbookVersion::Excel2007;
    }
    TWorkbookSource* source = Source();
    for (int s = 0; s < source->SheetCount(); ++s) {
        TWorkbookSheet sheet;
        sheet.Name = source->SheetName(s);
        sheet.SourceIndex = s;
        FSheets.push_back(std::move(sheet));
    }
}

TWorkbookSource* TWorkbook::Source() const {
    if (FBiff)
        return FBiff.get();
    return FXlsx.get();
}

TWorkbookTempFile* TWorkbook::TempFile() const {
    // Created on first use, in the folder of the workbook file; assigning here in a const method
    // requires FTemp to be mutable.
    if (!FTemp)
        FTemp = std::make_unique<TWorkbookTempFile>(FFileName.parent_path());
    return FTemp.get();
}

TWorkbookSheet& TWorkbook::Sheet(int index) {
    if (index < 0 || index >= SheetCount())
        throw std::out_of_range("No sheet " + std::to_string(index) + " in the workbook");
    return FSheets[index];
}

const TWorkbookSheet& TWorkbook::Sheet(int index) const {
    if (index < 0 || index >= SheetCount())
        throw std::out_of_range("No sheet " + std::to_string(index) + " in the workbook");
    return FSheets[index];
}

int TWorkbook::InsertSheet(int index) {
    // An out-of-range index is clamped, so -1 inserts first and any index past the end appends.
    index = std::clamp(index, 0, SheetCount());
    for (int attempt = 0; attempt <= 1000; ++attempt) {
        // Names start at Sheet<count+1> and count up past names already taken. With 3 sheets and
        // "Sheet4" already present, it tries Sheet4 and then takes Sheet5.
        std::string name = "Sheet" + std::to_string(SheetCount() + 1 + attempt);
        if (FindSheet(name) >= 0)
            continue;
        TWorkbookSheet sheet;
        sheet.Name = name;
        FSheets.insert(FSheets.begin() + index, std::move(sheet));
        return index;
    }
    throw EWorkbookError("Can not create unique worksheet name");
}

void TWorkbook::DeleteSheet(int index) {
    TWorkbookSheet& sheet = Sheet(index);
    // Deleting the active sheet clears FActive, so DataFor will not later call Finish on the
    // erased data.
    if (sheet.Data && sheet.Data.get() == FActive)
        FActive = nullptr;
    FSheets.erase(FSheets.begin() + index);
}

bool TWorkbook::SetSheetName(int index, std::string_view name) {
    TWorkbookSheet& sheet = Sheet(index);
    // The name is made valid UTF-8, cleaned and cut to MaxSheetNameLength before the checks, so
    // the stored name can differ from the one given.
    std::string cleaned =
        CutWorkbookText(CleanSheetName(ValidWorkbookUtf8(name)), MaxSheetNameLength);
    if (cleaned.empty()) {
        TLog::GetLogger().Warn("A sheet cannot have an empty name; it keeps the name \"" +
                               sheet.Name + "\".");
        return false;
    }
    // Duplicates are checked against every other sheet with SameSheetName, so renaming a sheet to
    // its own name passes.
    for (int other = 0; other < SheetCount(); ++other)
        if (other != index && SameSheetName(FSheets[other].Name, cleaned)) {
            TLog::GetLogger().Warn("The workbook already has a sheet named \"" + cleaned +
                                   "\"; the sheet keeps the name \"" + sheet.Name + "\".");
            return false;
        }
    sheet.Name = cleaned;
    return true;
}

int TWorkbook::FindSheet(std::string_view name) const {
    // A sheet is named by the cleaned form of the name it was given: looked up by that
    // name again, it is found by the same cleaning.
    // Not cut to the name's length: a longer name must not find the sheet its cut names.
    const std::string cleaned = CleanSheetName(ValidWorkbookUtf8(name));
    for (int i = 0; i < SheetCount(); ++i)
        if (SameSheetName(FSheets[i].Name, name) || SameSheetName(FSheets[i].Name, cleaned))
            return i;
    return -1;
}

TWorkbookExtent TWorkbook::SheetExtent(int sheet) {
    const TWorkbookSheet& entry = Sheet(sheet);
    TWorkbookExtent extent;
    // The extent merges the cells the source sheet already had with any cells added; a sheet with
    // no source starts from a default extent.
    if (entry.SourceIndex >= 0)
        extent = Source()->Extent(entry.SourceIndex);
    if (entry.Data && !entry.Data->Empty()) {
        extent.AddCell(entry.Data->FirstColumn(), entry.Data->FirstRow());
        extent.AddCell(entry.Data->LastColumn(), entry.Data->LastRow());
    }
    return extent;
}

int TWorkbook::LastUsedRow(int sheet) {
    return SheetExtent(sheet).LastRow;
}

int TWorkbook::LastUsedColumn(int sheet) {
    return SheetExtent(sheet).LastColumn;
}

bool TWorkbook::IsWorksheet(int sheet) {
    const TWorkbookSheet& entry = Sheet(sheet);
    // Sheets added to the model are always worksheets.
    return entry.SourceIndex < 0 || Source()->IsWorksheet(entry.SourceIndex);
}

int TWorkbook::MaxRows() const {
    return FVersion == TWorkbookVersion::Excel97 ? TBiffSheetData::MaxRows
                                                 : TXlsxSheetData::MaxRows;
}

int TWorkbook::MaxColumns() const {
    return FVersion == TWorkbookVersion::Excel97 ? TBiffSheetData::MaxColumns
                                                 : TXlsxSheetData::MaxColumns;
}

std::uint32_t TWorkbook::StringBase() const {
    TWorkbookSource* source = Source();
    return source ? source->StringCount() : 0;
}

void TWorkbook::CheckBelowSource(int sheet, int row) {
    const TWorkbookSheet& entry = Sheet(sheet);
    if (entry.SourceIndex < 0)
        return;
    // Added cells must lie below the source's rows. With source rows up to index 9, row 9 throws
    // and row 10 is accepted; the message counts rows from 1, so it says 10.
    int last = Source()->Extent(entry.SourceIndex).LastRow;
    if (row <= last)
        throw EWorkbookError("Cells of the existing sheet \"" + entry.Name +
                             "\" can be added only below its last used row " +
                             std::to_string(last + 1));
}

// Creates the sheet's data on first use and makes it the active one; switching to another sheet
// calls Finish on the data that was active before.
TWorkbookSheetData& TWorkbook::DataFor(int sheet) {
    TWorkbookSheet& entry = Sheet(sheet);
    if (!entry.Data) {
        std::string prefix;
        if (entry.SourceIndex >= 0) {
            // Only worksheets of the source take cells. For XLSX the sheet is scanned for its
            // Patchable flag and Prefix, and the new data object receives that prefix.
            if (!Source()->IsWorksheet(entry.SourceIndex))
                throw EWorkbookError("The sheet \"" + entry.Name +
                                     "\" is not a worksheet and takes no cells");
            if (FXlsx) {
                const TXlsxSourceSheet& scanned = FXlsx->Scan(entry.SourceIndex);
                if (!scanned.Patchable)
                    throw EWorkbookError("Rows cannot be added to the sheet \"" + entry.Name +
                                         "\": its part is stored in UTF-16");
                prefix = scanned.Prefix;
            }
        }
        // The active data is finished before the new object is made on the shared scratch file.
        if (FActive)
            FActive->Finish();
        FActive = nullptr;
        TWorkbookTempFile& temp = *TempFile();
        if (FVersion == TWorkbookVersion::Excel97)
            entry.Data = std::make_unique<TBiffSheetData>(temp, FBiff ? FBiff->CellFormat : 15);
        else
            entry.Data = std::make_unique<TXlsxSheetData>(temp, prefix);
    }
    if (entry.Data.get() != FActive) {
        if (FActive)
            FActive->Finish();
        FActive = entry.Data.get();
    }
    return *entry.Data;
}

void TWorkbook::SetCellFloat(int sheet, int column, int row, double value) {
    // NaN and infinities are refused before any sheet is touched.
    if (!std::isfinite(value))
        throw EWorkbookTooLarge("An Excel cell cannot hold the number " +
                                ShortestNumberText(value));
    CheckBelowSource(sheet, row);
    DataFor(sheet).SetNumber(column, row, value);
}

void TWorkbook::SetCellString(int sheet, int column, int row, std::string_view text) {
    // UTF-16 never needs more units than UTF-8 needs bytes: only long texts need counting.
    if (text.size() > MaxTextLength) {
        std::size_t length = WorkbookTextLength(text);
        if (length > MaxTextLength)
            throw EWorkbookError("A text of " + std::to_string(length) +
                                 " characters is longer than the " + std::to_string(MaxTextLength) +
                                 " characters an Excel cell can hold");
    }
    CheckBelowSource(sheet, row);
    TWorkbookSheetData& data = DataFor(sheet);
    // The string table's folder is set when the first string is about to be added.
    if (FStrings.Count() == 0)
        FStrings.SetFolder(FFileName.parent_path());
    // The cell stores StringBase() plus the index FStrings.Add returns, so added strings are
    // numbered after the source's StringCount strings.
    data.SetText(column, row, StringBase() + FStrings.Add(text));
}

std::string TWorkbook::GetCellAsString(int sheet, int column, int row) {
    const TWorkbookSheet& entry = Sheet(sheet);
    // Only cells of the source file can be read; cells added to the model read as empty text.
    if (entry.SourceIndex < 0)
        return {};
    return Source()->CellText(entry.SourceIndex, column, row);
}

void TWorkbook::DiscardRow(int sheet, int row) {
    TWorkbookSheet& entry = Sheet(sheet);
    if (entry.Data)
        entry.Data->DiscardRow(row);
}

void TWorkbook::SaveAs(const std::filesystem::path& path) {
    if (FVersion == TWorkbookVersion::Excel97) {
        SaveBiffWorkbook(*this, path);
    } else {
        // The macro flag comes from the workbook's own file name, not from the save path.
        bool macroEnabled = LowerCase(FFileName.extension().string()) == ".xlsm";
        SaveXlsxWorkbook(*this, path, macroEnabled);
    }
}

// Maps each source sheet index to its position in the current sheet list, or -1 when it is gone.
// It matches first by SourceIndex, then gives an unmatched source sheet the first unclaimed sheet
// of the same name. For example, source sheets A and B, with B deleted and a new sheet named B
// added, give {0, 1}. Every SourceIndex must be below sourceNames.size().
std::vector<int> MapSourceSheets(const std::vector<TWorkbookSheet>& sheets,
                                 const std::vector<std::string_view>& sourceNames) {
    std::vector<int> sourceToNew(sourceNames.size(), -1);
    std::vector<bool> taken(sheets.size(), false);
    for (std::size_t j = 0; j < sheets.size(); ++j)
        if (sheets[j].SourceIndex >= 0) {
            sourceToNew[sheets[j].SourceIndex] = static_cast<int>(j);
            taken[j] = true;
        }
    // A sheet that replaced one of the same name takes over the references to it.
    for (std::size_t s = 0; s < sourceToNew.size(); ++s) {
        if (sourceToNew[s] >= 0)
            continue;
        for (std::size_t j = 0; j < sheets.size(); ++j)
            if (!taken[j] && SameSheetName(sheets[j].Name, sourceNames[s])) {
                sourceToNew[s] = static_cast<int>(j);
                taken[j] = true;
                break;
            }
    }
    return sourceToNew;
}

void TWorkbook::Write() {
    TOutputFile file;
    // Commit is reached only when SaveAs returns without throwing.
    SaveAs(file.OpenForPath(FFileName));
    file.Commit(false);
}

} // namespace tabulex
