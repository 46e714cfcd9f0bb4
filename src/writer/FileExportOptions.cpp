#include "writer/FileExportOptions.h"

namespace tabulex {

TFileExportOptions::TFileExportOptions() = default;
TFileExportOptions::~TFileExportOptions() = default;

} // namespace tabulex
