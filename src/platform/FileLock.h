#pragma once

#include <filesystem>

namespace tabulex {

//! An exclusive advisory lock on a file shared by this program's processes, held for the
//! object's lifetime. The file is created when missing; when it cannot be, nothing is locked,
//! since a lock only orders writers that could open it too.
class TFileLock {
public:
    explicit TFileLock(const std::filesystem::path& file);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int FHandle = -1;
};

} // namespace tabulex
