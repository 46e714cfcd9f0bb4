#include "app/App.h"

#include "log/Log.h"
#include "platform/RegionalSettings.h"

#include <cstdio>
#include <stdexcept>
#include <sys/utsname.h>

namespace tabulex {

namespace {
TApp* gInstance = nullptr;
// The trace kept in memory for error reports: the most recent half megabyte of characters.
constexpr int kDebugTraceChars = 524288;
} // namespace

TApp::TApp() : FDebugTrace(std::make_unique<TMemoryLogAppender>(kDebugTraceChars)) {
    if (!gInstance)
        gInstance = this;
    TLog::GetLogger().AddAppender(FDebugTrace.get());
}

TApp::~TApp() {
    TLog::GetLogger().RemoveAppender(FDebugTrace.get());
    if (gInstance == this)
        gInstance = nullptr;
}

TApp& TApp::Instance() {
    if (!gInstance)
        throw std::logic_error("TApp not create.");
    return *gInstance;
}

std::string TApp::SystemInfo() const {
    utsname name{};
    uname(&name);
    return std::string(name.sysname) + " " + name.release +
           "\r\nSystem Language: " + (std::getenv("LANG") ? std::getenv("LANG") : "C") +
           "\r\nSystem Decimal Separator: " + FormatSettings().DecimalSeparator;
}

int TApp::Run(const std::vector<std::string>& arguments) {
    FArguments = arguments;
    TLog::GetLogger().Debug("Start " + ExeBaseName);
    try {
        Initialize();
    } catch (const std::exception& e) {
        // A start-up failure must reach whoever started the program, never a dialog.
        std::fprintf(stderr, "tabulex: cannot start: %s\n", e.what());
        TLog::GetLogger().Error(e.what());
        return 3;
    }
    if (!IsCommandLine())
        return RunGui();
    try {
        return RunCommandLine();
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(e.what());
        std::fprintf(stderr, "tabulex: %s\n", e.what());
        return 1;
    }
}

} // namespace tabulex
