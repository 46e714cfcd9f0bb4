#pragma once

#include "workbook/xls/BiffRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tabulex {

//! The globals of a new Excel 97 workbook: default fonts, cell formats and the Normal style.
//! An empty BOUNDSHEET record marks where the sheet records go and an empty SST record where
//! the shared string table goes; the workbook saver replaces both.
std::vector<TBiffRecord> BiffDefaultGlobals();

//! The layout values of a new worksheet's substream.
struct TBiffNewSheet {
    std::uint64_t Begin = 0;
    int FirstRow = -1;
    int LastRow = -1;
    int FirstColumn = -1;
    int LastColumn = -1;
    //! DBCELL positions relative to the first byte after the prefix.
    const std::vector<std::uint32_t>* DbCells = nullptr;
    bool Selected = false;
};

//! Records of a new worksheet before its cell table: BOF, INDEX, settings, DIMENSIONS.
std::string BiffNewSheetPrefix(const TBiffNewSheet& sheet);
//! Records after the cell table: WINDOW2 and EOF.
std::string BiffNewSheetSuffix(bool selected);
//! Data of a BOF record: BIFF8, of the given substream type (5 globals, 0x10 worksheet).
std::string BiffBofData(std::uint16_t substream);

} // namespace tabulex
