#pragma once

#include "log/Log.h"

#include <string>

namespace tabulex {

//! The error trace of the window program: a memory log at error level (1,024 characters)
//! that tells whether errors were logged since it was last cleared, and beside it the
//! exception log file. Both are attached to the logger "Global" while the object lives.
class TExceptionStat {
public:
    explicit TExceptionStat(const std::string& exceptionLogFile);
    ~TExceptionStat();
    TExceptionStat(const TExceptionStat&) = delete;
    TExceptionStat& operator=(const TExceptionStat&) = delete;

    bool HasEntries() const { return FErrors.HasLines(); }
    void Clear() { FErrors.ClearLines(); }
    std::string Text() const { return FErrors.Text(); }

    //! The one that lives now, or null (command-line runs have none).
    static TExceptionStat* Current();

private:
    TMemoryLogAppender FErrors;
    TFileLogAppender FFile;
};

} // namespace tabulex
