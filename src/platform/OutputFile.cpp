#include "platform/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace tabulex {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " \"" + path.string() + "\": " + std::strerror(errno));
}

// A file written by name is flushed to disk before it replaces anything.
bool SyncPath(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

std::filesystem::path TempNameFor(const std::filesystem::path& target) {
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, ".%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return target.parent_path() / ("." + target.filename().string() + suffix + ".part");
}

} // namespace

TOutputFile::~TOutputFile() {
    Discard();
}

void TOutputFile::Open(const std::filesystem::path& target) {
    Discard();
    if (std::filesystem::is_directory(target))
        throw std::runtime_error("Cannot create file \"" + target.string() +
                                 "\": it is a directory");
    FTarget = target;
    for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
        FTemp = TempNameFor(target);
        // The mode leaves the umask to decide, as for any file the user creates.
        FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FFd < 0 && errno != EEXIST)
            Fail("Cannot create file", target);
    }
    if (FFd < 0)
        Fail("Cannot create file", target);
    FBuffer.reserve(FlushSize + 4096);
}

const std::filesystem::path& TOutputFile::OpenForPath(const std::filesystem::path& target) {
    Open(target);
    ::close(FFd);
    FFd = -1;
    return FTemp;
}

void TOutputFile::Write(std::string_view bytes) {
    FBuffer.append(bytes);
    if (FBuffer.size() >= FlushSize)
        Flush();
}

void TOutputFile::Flush() {
    const char* data = FBuffer.data();
    std::size_t left = FBuffer.size();
    while (left > 0) {
        ssize_t written = ::write(FFd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot write file", FTarget);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    FBuffer.clear();
}

void TOutputFile::Commit(bool keepBackup) {
    if (FTemp.empty())
        return;
    if (FFd >= 0) {
        Flush();
        if (::fsync(FFd) != 0 || ::close(FFd) != 0) {
            FFd = -1;
            Fail("Cannot write file", FTarget);
        }
        FFd = -1;
    } else if (!SyncPath(FTemp)) {
        Fail("Cannot write file", FTarget);
    }
    std::filesystem::path backup = FTarget;
    backup += ".bak";
    std::error_code ec;
    if (keepBackup && std::filesystem::exists(FTarget, ec)) {
        std::filesystem::remove(backup, ec);
        // A hard link keeps the target in place until the rename below replaces it.
        if (::link(FTarget.c_str(), backup.c_str()) != 0)
            std::filesystem::copy_file(FTarget, backup, ec);
    }
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
        int saved = errno;
        std::filesystem::remove(FTemp, ec);
        errno = saved;
        Fail("Cannot replace file", FTarget);
    }
    FTemp.clear();
}

void TOutputFile::Discard() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTemp.empty()) {
        std::error_code ec;
        std::filesystem::remove(FTemp, ec);
        FTemp.clear();
    }
    FBuffer.clear();
}

} // namespace tabulex
