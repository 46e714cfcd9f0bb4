#pragma once

#include <string>

namespace tabulex {

//! Keeps libmdb's stray output (warnings, hex dumps of bad pages) away from the process's
//! standard output and error: while one of these guards lives, the C streams stdout and
//! stderr point at a sink that keeps the last text in a per-thread buffer. Wrap every libmdb
//! call in one; guards nest and may be used from several threads.
class TMdbQuiet {
public:
    TMdbQuiet();
    ~TMdbQuiet();
    TMdbQuiet(const TMdbQuiet&) = delete;
    TMdbQuiet& operator=(const TMdbQuiet&) = delete;

    //! The text libmdb printed on this thread since the last call (the last 2 KB), trimmed.
    static std::string TakeMessages();
};

} // namespace tabulex
