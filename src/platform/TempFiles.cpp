#include "platform/TempFiles.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tabulex {

namespace {

// The handler may only use async-signal-safe calls, so the list is a fixed array that it
// reads without locks; an entry's path is complete before the entry is marked used.
constexpr int kEntries = 64;
constexpr std::size_t kPathBytes = 4096;

struct TEntry {
    volatile std::sig_atomic_t Used;
    char Path[kPathBytes];
};

TEntry gEntries[kEntries];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTempFilesAndEnd(int signal) {
    for (TEntry& entry : gEntries)
        if (entry.Used)
            ::unlink(entry.Path);
    // The handler was reset to the default on entry: once this returns, the signal pending
    // from raise ends the process with the status a shell expects.
    ::raise(signal);
}

void InstallHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue; // started with the signal ignored (nohup): it stays ignored
        struct sigaction action {};
        action.sa_handler = RemoveTempFilesAndEnd;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

int RememberTempFile(const std::filesystem::path& path) {
    std::filesystem::path absolute = path;
    std::error_code ec;
    if (!absolute.is_absolute())
        absolute = std::filesystem::absolute(path, ec);
    const std::string& text = absolute.native();
    if (ec || text.size() >= kPathBytes)
        return -1;
    InstallHandlers();
    for (int i = 0; i < kEntries; ++i) {
        if (gEntries[i].Used)
            continue;
        std::memcpy(gEntries[i].Path, text.c_str(), text.size() + 1);
        gEntries[i].Used = 1;
        return i;
    }
    return -1;
}

void ForgetTempFile(int entry) {
    if (entry >= 0 && entry < kEntries)
        gEntries[entry].Used = 0;
}

} // namespace tabulex
