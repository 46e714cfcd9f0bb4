/*
 * Opens or creates the file and blocks in flock until it gets an exclusive lock, retrying when a
 * signal interrupts the wait.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tabulex {

TFileLock::TFileLock(const std::filesystem::path& file)
    : FHandle(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (FHandle < 0)
        return;
    // Any other flock error ends the loop with the file open but unlocked.
    while (::flock(FHandle, LOCK_EX) != 0 && errno == EINTR) {
    }
}

TFileLock::~TFileLock() {
    if (FHandle >= 0)
        ::close(FHandle);
}

} // namespace tabulex
