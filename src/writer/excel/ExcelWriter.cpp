/*
 * Writes records into Excel worksheets. BeforeWork opens the workbook and chooses among a fresh
 * workbook, a replaced sheet or appending to a sheet. Each record is then BeginRecord, SetValue
 * per field and Write, and Write counts rows and flags a roll-over into a numbered sheet.
 * AfterWork drops an unfinished record, reports cut cells and saves. TDirectExcelWriter performs
 * the sheet steps on a TWorkbook held until SaveWorkbook. ParseExcelNumber decides which values of
 * numeric columns become numeric cells. RowIndex, SheetIndex and NeedNewSheet are the state these
 * steps share.
 */
#include "writer/excel/ExcelWriter.h"

#include "log/Log.h"
#include "platform/OutputFile.h"
#include "platform/RegionalSettings.h"
#include "platform/Strings.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookText.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace tabulex {

namespace {

constexpr std::size_t kSheetNameCut = 28;

std::string Extension(const std::string& fileName) {
    return std::filesystem::path(fileName).extension().string();
}

} // namespace

bool ParseExcelNumber(std::string_view text, std::string_view decimalSeparator, double& value) {
    text = Trim(text);
    // from_chars rejects a leading '+', so it is dropped here; a '-' is left for from_chars.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // Refusing texts over 400 characters keeps the converted text within the 408-byte buffer,
    // since a separator turns into one '.' and never grows.
    if (text.empty() || text.size() > 400)
        return false;
    char buffer[408];
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size();) {
        // With separator ",", "1,5" becomes "1.5" and gives 1.5, while "1.5" and "1.234,5" are
        // refused because their point is not the separator.
        if (!decimalSeparator.empty() &&
            text.compare(i, decimalSeparator.size(), decimalSeparator) == 0) {
            buffer[length++] = '.';
            i += decimalSeparator.size();
        } else if (text[i] == '.') {
            return false; // a point that is not the decimal separator
        } else {
            buffer[length++] = text[i++];
        }
    }
    auto [end, ec] = std::from_chars(buffer, buffer + length, value);
    // from_chars accepts "inf" and "nan", so isfinite rejects them here.
    if (ec != std::errc() || end != buffer + length || !std::isfinite(value))
        return false;
    // Integers beyond 15 digits: a double must hold them exactly, else they stay texts.
    std::size_t digits = 0;
    bool integer = true;
    // Only a leading '-' keeps the text an integer; a point or an exponent such as "1e20" ends the
    // exact check.
    for (std::size_t i = 0; i < length; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9')
            ++digits;
        else if (!(i == 0 && buffer[i] == '-'))
            integer = false;
    }
    if (integer && digits > 15) {
        long long exact = 0;
        auto [intEnd, intEc] = std::from_chars(buffer, buffer + length, exact);
        // "9007199254740993" has 16 digits and parses to the double 9007199254740992, so it
        // differs from the exact value and stays text. Values of 2^63 or more are refused before
        // the cast, which would be out of range.
        if (intEc != std::errc() || intEnd != buffer + length ||
            std::fabs(value) >= 9223372036854775807.0 || static_cast<long long>(value) != exact)
            return false;
    }
    return true;
}

// ---- TExcelWriter ----------------------------------------------------------------------

void TExcelWriter::SetSheetName(const std::string& name) {
    // Resetting the counter makes the next roll-over sheet BaseSheetName_2.
    BaseSheetName = CutWorkbookText(name, kSheetNameCut);
    SheetName = BaseSheetName;
    SheetCounter = 1;
}

void TExcelWriter::BackupFile(bool replaceFile) {
    std::error_code ec;
    // The flag holds only if the file exists now; BeforeWork then treats such a file as new.
    FStartNewFile = replaceFile && std::filesystem::exists(ExpandedFileName, ec);
}

bool TExcelWriter::IsExcel2007Name() const {
    std::string extension = Extension(ExpandedFileName);
    // Exact lower-case match: "Book.XLSX" is not an Excel 2007 name here.
    return extension == ".xlsx" || extension == ".xlsb" || extension == ".xlsm";
}

int TExcelWriter::DefaultRecordsPerSheet() const {
    return IsExcel2007Name() ? 1048576 : 65536;
}

bool TExcelWriter::IsNumericColumn(int column) const {
    // Columns outside the known source fields count as text.
    return column >= 0 && column < static_cast<int>(FNumeric.size()) && FNumeric[column];
}

void TExcelWriter::UpdateNumericColumns() {
    FNumeric.assign(SourceFieldNames.size(), 0);
    for (std::size_t i = 0; i < SourceFieldNames.size(); ++i)
        FNumeric[i] = HasFieldTypes && IsNumericSourceField(i);
}

void TExcelWriter::InitBySourceTableStruct(const TTableStruct& source) {
    TFileWriter::InitBySourceTableStruct(source);
    UpdateNumericColumns();
}

void TExcelWriter::BeforeWork() {
    ForceFileFolder();
    NeedNewSheet = true;
    FCutCells = 0;
    // This test ignores letter case, unlike IsExcel2007Name, so "Book.XLS" with 256 fields also
    // throws.
    if (LowerCase(Extension(ExpandedFileName)) == ".xls" && DestFieldNames.size() > 255)
        throw std::runtime_error("Field count is more then Xls file max column count 255, "
                                 "please try Xlsx (Excel 2007) format.");
    // A limit of 0 or less takes the default by name, for example 1048576 for ".xlsx".
    if (RecordsPerSheet <= 0)
        RecordsPerSheet = DefaultRecordsPerSheet();
    // Field types and the decimal separator are set before the numeric columns are computed from
    // them.
    HasFieldTypes = !SourceFieldTypes.empty();
    FDecimalSeparator = FormatSettings().DecimalSeparator;
    UpdateNumericColumns();
    std::error_code ec;
    // A replace request makes an existing file count as new, so it is not read; an error from
    // exists also counts as no file.
    IsNewFile = FStartNewFile || !std::filesystem::exists(ExpandedFileName, ec);
    OpenWorkbook();
    // A sheet never takes more rows than its format holds: beyond that it rolls over.
    RecordsPerSheet = std::min(RecordsPerSheet, FormatMaxRows());
    // A new file loses any sheets and gets one; "replace" in any case deletes the named sheet and
    // adds it at the end; any other save type appends below the last used row.
    if (IsNewFile) {
        ClearSheets();
        AddSheet();
    } else if (SameText(SaveType, "replace")) {
        DeleteSheet();
        AddSheet();
    } else {
        AppendToSheet();
    }
    NeedNewSheet = false;
    // SelectSheet writes the header when the sheet starts at row 0; a sheet already full after
    // appending makes the first value roll over to a new sheet.
    SelectSheet();
    if (RowIndex >= FormatMaxRows())
        NeedNewSheet = true;
    FRecordOpen = false;
}

void TExcelWriter::BeginRecord() {
    // A record whose values failed was never written: its cells must not stay behind.
    if (FRecordOpen)
        DiscardRecord();
    FRecordOpen = true;
}

void TExcelWriter::SetValue(int index, std::string_view value) {
    // The new sheet is made only when a value arrives, so a full last sheet is not followed by an
    // empty one.
    if (NeedNewSheet) {
        NewSheet();
        NeedNewSheet = false;
    }
    SetCell(index, value);
}

void TExcelWriter::Write() {
    EndRow();
    FRecordOpen = false;
    ++RowIndex;
    // RowIndex counts the header row: with RecordsPerSheet 100, records fill rows 1 to 99 before
    // the roll-over. An appended sheet already past the limit never equals it, so it rolls over
    // only at the format's maximum.
    if (RowIndex == RecordsPerSheet || RowIndex >= FormatMaxRows())
        NeedNewSheet = true;
}

void TExcelWriter::AfterWork() {
    // A record begun but not written is dropped before the save.
    if (FRecordOpen)
        DiscardRecord();
    FRecordOpen = false;
    if (FCutCells > 0) {
        // The run's log listens to "cmdline": a warning only on the global logger goes unseen.
        const std::string message =
            std::to_string(FCutCells) + " cells of \"" + ExpandedFileName + "\" held more than " +
            std::to_string(TWorkbook::MaxTextLength) +
            " characters, as many as a cell can hold; they were cut to that length";
        TLog::GetLogger().Warn(message);
        TLog::GetLogger("cmdline").Warn(message);
    }
    SaveWorkbook();
}

void TExcelWriter::NewSheet() {
    ++SheetCounter;
    // With base "Data", the third sheet is "Data_3"; an existing sheet of that name is deleted and
    // added again at the end.
    SheetName = BaseSheetName + "_" + std::to_string(SheetCounter);
    DeleteSheet();
    AddSheet();
    SelectSheet();
}

// ---- TDirectExcelWriter ----------------------------------------------------------------

TDirectExcelWriter::TDirectExcelWriter() = default;
TDirectExcelWriter::~TDirectExcelWriter() = default;

void TDirectExcelWriter::RefreshSheetNames() {
    SheetNames.clear();
    for (int i = 0; i < Workbook->SheetCount(); ++i)
        SheetNames.push_back(Workbook->SheetName(i));
}

int TDirectExcelWriter::FormatMaxRows() const {
    // Before a workbook is open, the limit follows the file name.
    if (Workbook)
        return Workbook->MaxRows();
    return IsExcel2007Name() ? 1048576 : 65536;
}

void TDirectExcelWriter::OpenWorkbook() {
    Workbook = std::make_unique<TWorkbook>();
    Workbook->SetFileName(ExpandedFileName);
    Workbook->SetVersion(IsExcel2007Name() ? TWorkbookVersion::Excel2007
                                           : TWorkbookVersion::Excel97);
    if (!IsNewFile) {
        try {
            Workbook->Read();
        } catch (const std::exception& e) {
            // Dropping the workbook makes the later SaveWorkbook save nothing over the unread
            // file.
            Workbook.reset();
            throw std::runtime_error("Can not read file \"" + ExpandedFileName +
                                     "\" as Excel file: " + e.what());
        }
    }
    // The format follows the name for a new file and the content for a file read; say so
    // when the two disagree, for Excel refuses a file whose content its name belies.
    bool xlsxContent = Workbook->Version() == TWorkbookVersion::Excel2007;
    std::string extension = Extension(ExpandedFileName);
    std::string lower = LowerCase(extension);
    // "Book.XLSX" gets the Excel 97 version from IsExcel2007Name but is compared here in lower
    // case, so it is reported; ".xlsb" is reported whatever the content.
    bool mismatch = ((lower == ".xlsx" || lower == ".xlsm") && !xlsxContent) ||
                    (lower == ".xls" && xlsxContent) || (lower == ".xlsb");
    if (mismatch)
        TLog::GetLogger().Warn("The file \"" + ExpandedFileName + "\" is written as an " +
                               (xlsxContent ? "Excel 2007 (XLSX)" : "Excel 97 (XLS)") +
                               " workbook, which its extension \"" + extension +
                               "\" does not match; Excel may refuse to open it.");
    RefreshSheetNames();
}

void TDirectExcelWriter::ClearSheets() {
    // SheetIndex is reset because it pointed into the old set of sheets.
    while (Workbook->SheetCount() > 0)
        Workbook->DeleteSheet(0);
    SheetIndex = -1;
    RefreshSheetNames();
}

void TDirectExcelWriter::DeleteSheet() {
    int index = Workbook->FindSheet(SheetName);
    // Nothing happens when no sheet has that name.
    if (index < 0)
        return;
    Workbook->DeleteSheet(index);
    // Positions shift after a deletion, so the current index is forgotten.
    SheetIndex = -1;
    RefreshSheetNames();
}

void TDirectExcelWriter::AddSheet() {
    int index = Workbook->InsertSheet(Workbook->SheetCount());
    Workbook->SetSheetName(index, SheetName);
    // The sheet just added is the current one even when its name was refused: selecting by
    // name could then find an earlier sheet and write over it.
    SheetIndex = index;
    RowIndex = 0;
    RefreshSheetNames();
}

void TDirectExcelWriter::AppendToSheet() {
    int index = Workbook->FindSheet(SheetName);
    // A missing sheet is added instead, with RowIndex 0, so it gets a header.
    if (index < 0) {
        AddSheet();
        return;
    }
    if (!Workbook->IsWorksheet(index))
        throw std::runtime_error("The sheet \"" + Workbook->SheetName(index) +
                                 "\" is not a worksheet; rows cannot be added to it");
    SheetIndex = index;
    // Rows go on below the last used one; no header is written since RowIndex is not 0.
    RowIndex = Workbook->LastUsedRow(index) + 1;
}

void TDirectExcelWriter::SelectSheet() {
    if (SheetIndex < 0)
        SheetIndex = Workbook->FindSheet(SheetName);
    if (SheetIndex < 0)
        throw std::runtime_error("The workbook has no sheet named \"" + SheetName + "\"");
    // Only a sheet started at row 0 gets the header row; after it RowIndex is 1.
    if (RowIndex == 0) {
        for (std::size_t c = 0; c < DestFieldNames.size(); ++c)
            Workbook->SetCellString(SheetIndex, static_cast<int>(c), 0, DestFieldNames[c]);
        RowIndex = 1;
    }
}

void TDirectExcelWriter::SetCell(int column, std::string_view value) {
    if (IsNumericColumn(column)) {
        // Null values arrive as empty texts and leave the cell empty.
        if (value.empty())
            return;
        double number;
        // With separator ",", "3,25" becomes the number 3.25, while "abc" falls through to a text
        // cell.
        if (ParseExcelNumber(value, FDecimalSeparator, number)) {
            Workbook->SetCellFloat(SheetIndex, column, RowIndex, number);
            return;
        }
        // A value that is no number (or one a double cannot hold) is kept as text rather
        // than dropped.
    }
    // WorkbookTextLength is consulted only when the byte size alone already exceeds the limit.
    if (value.size() > TWorkbook::MaxTextLength &&
        WorkbookTextLength(value) > TWorkbook::MaxTextLength) {
        // One long value (a photo as hexadecimal) must not cost the whole row.
        ++FCutCells;
        Workbook->SetCellString(SheetIndex, column, RowIndex,
                                CutWorkbookText(value, TWorkbook::MaxTextLength));
        return;
    }
    Workbook->SetCellString(SheetIndex, column, RowIndex, value);
}

void TDirectExcelWriter::DiscardRecord() {
    // There is nothing to discard before a workbook is open and a sheet chosen.
    if (Workbook && SheetIndex >= 0)
        Workbook->DiscardRow(SheetIndex, RowIndex);
}

void TDirectExcelWriter::SaveWorkbook() {
    if (!Workbook)
        return;
    TOutputFile file;
    try {
        // The workbook is released on failure too, and Commit is reached only after SaveAs
        // returns.
        Workbook->SaveAs(file.OpenForPath(ExpandedFileName));
    } catch (...) {
        Workbook.reset();
        throw;
    }
    Workbook.reset();
    file.Commit();
}

} // namespace tabulex
