#pragma once

#include <filesystem>

namespace tabulex {

class TWorkbook;

//! Saves the model as an XLS file at path: the workbook globals rebuilt around the sheet
//! list and the shared string table, the sheets of a file read copied byte for byte (rows
//! added below their cell table), the new sheets from their streamed rows, and the other
//! streams of the file read (document properties, macros) copied unchanged.
void SaveBiffWorkbook(const TWorkbook& book, const std::filesystem::path& path);

} // namespace tabulex
