#pragma once

#include "workbook/WorkbookSheetData.h"
#include "workbook/WorkbookStrings.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TBiffSource;
class TXlsxSource;
class TWorkbookSource;
class TWorkbookTempFile;
struct TWorkbookExtent;

enum class TWorkbookVersion { Excel97, Excel2007 };

//! One sheet of the model: a sheet of the file read (kept as the file had it, or with rows
//! added below its last row) or a new sheet.
struct TWorkbookSheet {
    std::string Name;
    //! Position in the file read, or -1 for a new sheet.
    int SourceIndex = -1;
    //! Rows written by the program; null while there are none.
    std::unique_ptr<TWorkbookSheetData> Data;
};

//! An Excel workbook, XLS (Excel 97, BIFF8) or XLSX (Excel 2007), created empty or read from
//! a file, edited sheet by sheet and saved in the format of its version.
//!
//! It streams: the rows the program writes go to a scratch file as they are completed, and
//! the sheets of a file read are not decoded into cells. Saving copies the untouched sheets
//! of that file byte for byte, with their formats, formulas and everything else. Hence cells
//! go in row by row, each row below the previous one, one sheet after the other; cells can
//! be added to a sheet of the file read only below its last used row.
class TWorkbook {
public:
    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    void SetFileName(const std::filesystem::path& name) { FFileName = name; }
    const std::filesystem::path& FileName() const { return FFileName; }
    //! Set before anything is added; reading replaces it by the format read.
    void SetVersion(TWorkbookVersion version);
    TWorkbookVersion Version() const { return FVersion; }
    //! Loads the named file, either format, replacing the model's content and version.
    void Read();

    int SheetCount() const { return static_cast<int>(FSheets.size()); }
    const std::string& SheetName(int index) const { return Sheet(index).Name; }
    //! Inserts an empty sheet with a generated unique name ("Sheet" and a number).
    int InsertSheet(int index);
    void DeleteSheet(int index);
    //! Names the sheet with the first 31 characters of name (characters Excel refuses in a
    //! sheet name become "_"); a name another sheet has is refused with a warning.
    bool SetSheetName(int index, std::string_view name);
    //! The sheet of that name, letter case ignored, or -1.
    int FindSheet(std::string_view name) const;
    //! Last used row and column (0-based) of a sheet; -1 when it has no cells.
    int LastUsedRow(int sheet);
    int LastUsedColumn(int sheet);
    bool IsWorksheet(int sheet);

    void SetCellFloat(int sheet, int column, int row, double value);
    //! A text cell; a text longer than Excel's 32767 characters is refused.
    void SetCellString(int sheet, int column, int row, std::string_view text);
    std::string GetCellAsString(int sheet, int column, int row);
    //! Forgets the cells given to row if it is the row being filled (a rejected record).
    void DiscardRow(int sheet, int row);

    //! Saves to FileName, replacing an existing file only once the new one is complete.
    void Write();
    //! Saves to path, which must not be FileName of a file read.
    void SaveAs(const std::filesystem::path& path);

    int MaxRows() const;
    int MaxColumns() const;
    static constexpr std::size_t MaxTextLength = 32767;
    static constexpr std::size_t MaxSheetNameLength = 31;

    // The file formats' savers read the model through these.
    const std::vector<TWorkbookSheet>& Sheets() const { return FSheets; }
    const TWorkbookStrings& Strings() const { return FStrings; }
    TBiffSource* BiffSource() const { return FBiff.get(); }
    TXlsxSource* XlsxSource() const { return FXlsx.get(); }
    //! The scratch file of the streamed rows, created when first needed.
    TWorkbookTempFile* TempFile() const;

private:
    TWorkbookSheet& Sheet(int index);
    const TWorkbookSheet& Sheet(int index) const;
    TWorkbookSheetData& DataFor(int sheet);
    TWorkbookSource* Source() const;
    TWorkbookExtent SheetExtent(int sheet);
    void CheckBelowSource(int sheet, int row);
    std::uint32_t StringBase() const;

    std::filesystem::path FFileName;
    TWorkbookVersion FVersion = TWorkbookVersion::Excel2007;
    std::vector<TWorkbookSheet> FSheets;
    TWorkbookStrings FStrings;
    std::unique_ptr<TBiffSource> FBiff;
    std::unique_ptr<TXlsxSource> FXlsx;
    mutable std::unique_ptr<TWorkbookTempFile> FTemp;
    TWorkbookSheetData* FActive = nullptr;
};

//! Where the sheets of the file read went: for each of sourceNames, the index in sheets of the
//! sheet kept from it, else of a new sheet that replaced it under the same name, else -1.
std::vector<int> MapSourceSheets(const std::vector<TWorkbookSheet>& sheets,
                                 const std::vector<std::string_view>& sourceNames);

//! Whether a file is read as BIFF (XLS) rather than as an XLSX package: by a ".xls" or
//! ".xlm" extension in any letter case, else by the absence of the ZIP signature.
bool ReadsAsBiff(const std::filesystem::path& path);

} // namespace tabulex
