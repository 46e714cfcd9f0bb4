#pragma once

#include <filesystem>

namespace tabulex {

class TWorkbook;

//! Saves the model as an XLSX package at path. A workbook read from a package keeps every
//! part of it that the edit does not concern, copied as it was; macroEnabled gives a new
//! workbook the content type that an ".xlsm" name requires.
void SaveXlsxWorkbook(const TWorkbook& book, const std::filesystem::path& path, bool macroEnabled);

} // namespace tabulex
