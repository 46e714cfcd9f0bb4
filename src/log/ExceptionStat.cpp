#include "log/ExceptionStat.h"

namespace tabulex {

namespace {
constexpr int kErrorTraceChars = 1024;
TExceptionStat* gCurrent = nullptr;
} // namespace

TExceptionStat::TExceptionStat(const std::string& exceptionLogFile)
    : FErrors(kErrorTraceChars, TLogLevel::Error), FFile(exceptionLogFile, TLogLevel::Error) {
    TLog::GetLogger().AddAppender(&FErrors);
    TLog::GetLogger().AddAppender(&FFile);
    gCurrent = this;
}

TExceptionStat::~TExceptionStat() {
    TLog::GetLogger().RemoveAppender(&FFile);
    TLog::GetLogger().RemoveAppender(&FErrors);
    if (gCurrent == this)
        gCurrent = nullptr;
}

TExceptionStat* TExceptionStat::Current() {
    return gCurrent;
}

} // namespace tabulex
