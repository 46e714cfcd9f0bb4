/*
 * While any guard lives, stdout and stderr point at an unbuffered glibc cookie stream, and
 * everything written there is appended to a per-thread buffer kept near its last 2 KB. A depth
 * counter shared under a mutex makes only the outermost guard swap the streams and only the last
 * one to end restore them.
 */
#include "db/mdb/MdbQuiet.h"

#include <cstdio>
#include <mutex>

namespace tabulex {

namespace {

constexpr std::size_t kKeep = 2048;

thread_local std::string tCaptured;

ssize_t CaptureWrite(void*, const char* data, std::size_t size) {
    tCaptured.append(data, size);
    // Trims only once the text passes twice the bound, so at 4097 bytes the first 2049 go and 2048
    // remain.
    if (tCaptured.size() > 2 * kKeep)
        tCaptured.erase(0, tCaptured.size() - kKeep);
    return static_cast<ssize_t>(size);
}

FILE* Sink() {
    static FILE* sink = [] {
        cookie_io_functions_t functions{};
        functions.write = CaptureWrite;
        FILE* file = fopencookie(nullptr, "w", functions);
        if (file)
            setvbuf(file, nullptr, _IONBF, 0);
        return file;
    }();
    return sink;
}

std::mutex gMutex;
int gDepth = 0;
FILE* gSavedOut = nullptr;
FILE* gSavedErr = nullptr;

} // namespace

TMdbQuiet::TMdbQuiet() {
    FILE* sink = Sink();
    std::lock_guard lock(gMutex);
    if (gDepth++ == 0 && sink) {
        gSavedOut = stdout;
        gSavedErr = stderr;
        stdout = sink;
        stderr = sink;
    }
}

TMdbQuiet::~TMdbQuiet() {
    std::lock_guard lock(gMutex);
    if (--gDepth == 0 && gSavedOut) {
        stdout = gSavedOut;
        stderr = gSavedErr;
        gSavedOut = gSavedErr = nullptr;
    }
}

std::string TMdbQuiet::TakeMessages() {
    std::string text;
    text.swap(tCaptured);
    if (text.size() > kKeep)
        text.erase(0, text.size() - kKeep);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace tabulex
