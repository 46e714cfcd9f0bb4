#pragma once

#include <filesystem>

namespace tabulex {

//! Keeps path on the list of temporary files that SIGINT, SIGTERM and SIGHUP remove before
//! the process ends with the signal's usual status. Returns the entry for
//! ForgetTempFile, or -1 when the list is full (the file is then only cleaned up later).
int RememberTempFile(const std::filesystem::path& path);
//! Takes an entry of RememberTempFile off the list; -1 is ignored.
void ForgetTempFile(int entry);

} // namespace tabulex
