#pragma once

#include <cstdint>
#include <string>

namespace tabulex {

//! The largest workspace, session or SQL script file the program reads.
constexpr std::uintmax_t kMaxInputFileBytes = 16u * 1024 * 1024;

//! Why path cannot serve as an input file read whole (a device, a pipe, a folder, a file
//! above kMaxInputFileBytes), or an empty text when it can. A missing file is not judged
//! here: its callers have their own words for it.
std::string InputFileProblem(const std::string& path);

} // namespace tabulex
