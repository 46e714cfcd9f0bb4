#pragma once

#include "writer/FileWriter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TWorkbook;

//! Puts the records of one source item into one worksheet of an Excel workbook (XLS or
//! XLSX by the file extension): a header row of field names, numeric cells for numeric
//! fields, text cells for everything else. It creates a new workbook, replaces one sheet of
//! an existing workbook keeping the others, or appends below the last row of a sheet, and
//! goes on in further sheets ("Data_2", "Data_3", ...) when a sheet is full.
class TExcelWriter : public TFileWriter {
public:
    std::string_view ClassName() const override { return "TExcelWriter"; }
    void BeforeWork() override;
    void AfterWork() override;
    //! Also called for each further item that shares the writer: their columns may differ.
    void InitBySourceTableStruct(const TTableStruct& source) override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view value) override;
    void Write() override;

    //! BaseSheetName and SheetName := the first 28 characters of name; SheetCounter := 1.
    void SetSheetName(const std::string& name);
    void SetRecordsPerSheet(int records) { RecordsPerSheet = records; }
    void SetSaveType(const std::string& saveType) { SaveType = saveType; }
    //! With replaceFile an existing workbook is not read: the run starts a new one. Either
    //! way the earlier file becomes ExpandedFileName + ".bak" only when the new workbook is
    //! complete, so a failed or stopped run leaves the file as it was.
    void BackupFile(bool replaceFile);

    //! Excel 2007 (XLSX) by ".xlsx", ".xlsb" or ".xlsm" in exactly these letters.
    bool IsExcel2007Name() const;
    //! Rows per sheet when none is set: 1048576 for Excel 2007 names, else 65536.
    int DefaultRecordsPerSheet() const;

    std::string BaseSheetName;
    int SheetCounter = 1;
    std::string SheetName;
    int RecordsPerSheet = 0;
    std::string SaveType;
    bool IsNewFile = true;
    bool NeedNewSheet = false;
    bool HasFieldTypes = false;
    int RowIndex = 0;

protected:
    virtual void AppendToSheet() = 0;
    virtual void DeleteSheet() = 0;
    virtual void AddSheet() = 0;
    virtual void ClearSheets() {}
    virtual void SelectSheet() = 0;
    virtual void SetCell(int column, std::string_view value) = 0;
    virtual void EndRow() {}
    virtual void OpenWorkbook() = 0;
    virtual void SaveWorkbook() = 0;
    //! Forgets the cells a rejected record left in the row being filled.
    virtual void DiscardRecord() {}
    //! Rows a sheet of the open workbook's format can hold.
    virtual int FormatMaxRows() const = 0;

    void NewSheet();
    //! The header row: the destination field names as texts in row 0.
    void WriteHeader();
    //! Whether column holds numbers, by its source field type.
    bool IsNumericColumn(int column) const;
    void UpdateNumericColumns();

    //! The replace-file flag given to BackupFile, when the file existed.
    bool FStartNewFile = false;
    bool FRecordOpen = false;
    //! Cells of the run whose text was longer than a cell holds, written cut.
    std::int64_t FCutCells = 0;
    std::vector<char> FNumeric;
    //! The regional decimal separator that value texts use, read once per run.
    std::string FDecimalSeparator = ".";
};

//! The Excel writer over the streaming workbook model.
class TDirectExcelWriter : public TExcelWriter {
public:
    TDirectExcelWriter();
    ~TDirectExcelWriter() override;
    std::string_view ClassName() const override { return "TDirectExcelWriter"; }

    std::unique_ptr<TWorkbook> Workbook;
    //! The workbook's sheet names in order, refreshed after every change of the sheet set.
    std::vector<std::string> SheetNames;
    int SheetIndex = -1;

protected:
    void AppendToSheet() override;
    void DeleteSheet() override;
    void AddSheet() override;
    void ClearSheets() override;
    void SelectSheet() override;
    void SetCell(int column, std::string_view value) override;
    void OpenWorkbook() override;
    void SaveWorkbook() override;
    void DiscardRecord() override;
    int FormatMaxRows() const override;

private:
    void RefreshSheetNames();
};

//! Parses a number as the reader writes it: the decimal separator of the regional settings,
//! an optional sign and exponent, blanks around it. False for anything else, including
//! texts whose digits a double cannot hold exactly (long integers).
bool ParseExcelNumber(std::string_view text, std::string_view decimalSeparator, double& value);

} // namespace tabulex
