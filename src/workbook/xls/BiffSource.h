#pragma once

#include "workbook/WorkbookSource.h"
#include "workbook/xls/BiffRecord.h"
#include "workbook/xls/BiffSst.h"
#include "workbook/xls/CompoundFile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {

//! Where things sit in a worksheet substream, found by walking its records; positions are
//! relative to the substream's BOF.
struct TBiffSheetLayout {
    std::int64_t IndexAt = -1;
    std::int64_t DimensionsAt = -1;
    std::int64_t DefColWidthAt = -1;
    //! Where rows added below the last row go: right after the cell table.
    std::uint64_t InsertAt = 0;
    std::vector<std::uint32_t> DbCells;
    TWorkbookExtent Extent;
};

//! One sheet of an XLS file: its BOUNDSHEET values and its substream.
struct TBiffSourceSheet {
    std::string Name;
    std::uint8_t Visibility = 0;
    //! 0 worksheet, 1 macro sheet, 2 chart sheet, 6 VB module.
    std::uint8_t Kind = 0;
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
    TBiffSheetLayout Layout;
};

//! An XLS workbook read from a file: the globals as records, the shared string table and
//! where each sheet's substream lies. The file stays open so that saving can copy from it.
class TBiffSource : public TWorkbookSource {
public:
    explicit TBiffSource(const std::filesystem::path& path);
    ~TBiffSource() override;

    int SheetCount() const override { return static_cast<int>(Sheets.size()); }
    const std::string& SheetName(int sheet) const override { return Sheets[sheet].Name; }
    bool IsWorksheet(int sheet) const override { return Sheets[sheet].Kind == 0; }
    TWorkbookExtent Extent(int sheet) override { return Sheets[sheet].Layout.Extent; }
    std::string CellText(int sheet, int column, int row) override;
    std::uint32_t StringCount() const override {
        return static_cast<std::uint32_t>(Sst.Entries.size());
    }

    TCompoundFileReader& File() { return *FFile; }
    TCompoundFileStream& Stream() { return *FStream; }
    //! The name of the workbook stream as the file spells it.
    const std::string& StreamName() const { return FStreamName; }

    std::vector<TBiffRecord> Globals;
    TBiffSst Sst;
    std::vector<TBiffSourceSheet> Sheets;
    //! The cell format of plain cells (the first cell XF with the General number format).
    std::uint16_t CellFormat = 15;

private:
    void ReadGlobals();
    void ScanSheet(TBiffSourceSheet& sheet);
    void ReadRow(int sheet, int row);

    std::unique_ptr<TCompoundFileReader> FFile;
    std::unique_ptr<TCompoundFileStream> FStream;
    std::string FStreamName;
    int FCachedSheet = -1;
    int FCachedRow = -1;
    std::map<int, std::string> FCachedTexts;
};

} // namespace tabulex
