#include "platform/OutputFile.h"

#include "platform/Strings.h"
#include "platform/TempFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tabulex {

namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + EscapeControls(path.native(), false) + "\"";
}

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + Quoted(path) + ": " + std::strerror(errno));
}

[[noreturn]] void FailWrite(const std::filesystem::path& path) {
    throw EOutputWriteError("Cannot write file " + Quoted(path) + ": " + std::strerror(errno));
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

// The standard streams named as files: the output goes to the stream the process was
// given, at its position, whatever it is connected to (a pipe, a terminal, a file).
int StandardStream(const std::filesystem::path& target) {
    const std::string name = target.lexically_normal().string();
    if (name == "/dev/stdout" || name == "/dev/fd/1" || name == "/proc/self/fd/1")
        return STDOUT_FILENO;
    if (name == "/dev/stderr" || name == "/dev/fd/2" || name == "/proc/self/fd/2")
        return STDERR_FILENO;
    return -1;
}

int OpenSpecial(const std::filesystem::path& target) {
    const int stream = StandardStream(target);
    int fd = stream >= 0 ? ::fcntl(stream, F_DUPFD_CLOEXEC, 0)
                         : ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        Fail("Cannot open file", target);
    return fd;
}

// Temporary names carry the writing process's id, so that a later run can tell the files
// a killed run left behind from those a running one is still writing.
constexpr std::size_t kTempIdDigits = 12;

std::string TempPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

std::filesystem::path TempNameFor(const std::filesystem::path& folder,
                                  const std::filesystem::path& target) {
    static std::mt19937 random{std::random_device{}()};
    char id[kTempIdDigits + 1];
    std::snprintf(id, sizeof id, "%08x%04x", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned>(random() & 0xFFFF));
    return folder / (TempPrefix(target) + id + ".part");
}

bool IsLiveProcess(unsigned long pid) {
    if (pid == 0 || pid > 0x7FFFFFFF)
        return false;
    if (static_cast<pid_t>(pid) == ::getpid())
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void RemoveStaleTempFiles(const std::filesystem::path& folder,
                          const std::filesystem::path& target) {
    const std::string prefix = TempPrefix(target);
    const std::string suffix = ".part";
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTempIdDigits + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string id = name.substr(prefix.size(), kTempIdDigits);
        if (id.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        if (!IsLiveProcess(std::stoul(id.substr(0, 8), nullptr, 16))) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string ClaimKey(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal().string();
}

std::set<std::string>& ClaimedNames() {
    static std::set<std::string> names;
    return names;
}

struct TProtectedInput {
    dev_t Device;
    ino_t Inode;
    std::string What;
};

std::vector<TProtectedInput>& ProtectedInputs() {
    static std::vector<TProtectedInput> inputs;
    return inputs;
}

} // namespace

void TOutputFile::ProtectInput(const std::filesystem::path& path, const std::string& what) {
    struct stat file {};
    if (!path.empty() && ::stat(path.c_str(), &file) == 0)
        ProtectedInputs().push_back({file.st_dev, file.st_ino, what});
}

std::string TOutputFile::ProtectedInput(const std::filesystem::path& path) {
    struct stat file {};
    if (path.empty() || ::stat(path.c_str(), &file) != 0)
        return {};
    for (const TProtectedInput& input : ProtectedInputs())
        if (input.Device == file.st_dev && input.Inode == file.st_ino)
            return input.What;
    return {};
}

void TOutputFile::ForgetProtectedInputs() {
    ProtectedInputs().clear();
}

TOutputFile::~TOutputFile() {
    Discard();
}

void TOutputFile::Open(const std::filesystem::path& target) {
    Prepare(target, false);
}

void TOutputFile::Prepare(const std::filesystem::path& target, bool byPath) {
    Discard();
    if (target.native().find('\0') != std::string::npos)
        throw std::runtime_error("Cannot create file " + Quoted(target) +
                                 ": the name holds a NUL character");
    FTarget = target;
    FReplace = target;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw std::runtime_error("Cannot create file " + Quoted(target) + ": it is a directory");
    if (const std::string input = exists ? ProtectedInput(target) : ""; !input.empty())
        throw std::runtime_error("Cannot write file " + Quoted(target) + ": it is " + input +
                                 " this run reads");
    if (StandardStream(target) >= 0 || (exists && !S_ISREG(existing.st_mode))) {
        // A device or a pipe is written where it is; replacing it would remove it.
        FInPlace = true;
        if (!byPath) {
            FFd = OpenSpecial(target);
            return;
        }
        // The library writes a file by name; its bytes are copied into the target on commit.
        FByPath = true;
        FReplace = std::filesystem::temp_directory_path() / target.filename();
        OpenTemp(FReplace.parent_path());
        return;
    }
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path real = std::filesystem::canonical(target, ec);
        if (!ec)
            FReplace = real; // the link stays; the file it points to is replaced
    }
    FHadTarget = exists;
    FNewMode = exists ? existing.st_mode & 07777 : NewFileMode();
    FOwner = existing.st_uid;
    FGroup = existing.st_gid;
    RemoveStaleTempFiles(FReplace.parent_path(), FReplace);
    OpenTemp(FReplace.parent_path());
}

void TOutputFile::OpenTemp(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
        FTemp = TempNameFor(folder, FReplace);
        // Private until it is complete; Commit gives it its final mode.
        FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (FFd < 0 && errno != EEXIST) {
            FTemp.clear();
            Fail("Cannot create file", FTarget);
        }
    }
    if (FFd < 0) {
        FTemp.clear();
        Fail("Cannot create file", FTarget);
    }
    FSlot = RememberTempFile(FTemp);
    FBuffer.reserve(FlushSize + 4096);
}

const std::filesystem::path& TOutputFile::OpenForPath(const std::filesystem::path& target) {
    Prepare(target, true);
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
            FWriteFailed = true;
            FailWrite(FTarget);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    FBuffer.clear();
}

void TOutputFile::Commit(bool keepBackup) {
    if (FWriteFailed) {
        // Write reported the failure once; an incomplete file must not replace anything.
        Discard();
        return;
    }
    if (FInPlace && FByPath)
        CopyTempIntoTarget();
    else if (FInPlace)
        CommitInPlace();
    else if (!FTemp.empty())
        CommitReplace(keepBackup);
}

void TOutputFile::CommitInPlace() {
    if (FFd < 0)
        return;
    Flush();
    const int fd = FFd;
    FFd = -1;
    FInPlace = false;
    if (::close(fd) != 0)
        FailWrite(FTarget);
}

void TOutputFile::CopyTempIntoTarget() {
    const int out = OpenSpecial(FTarget);
    FFd = out; // closed by Discard when the copy fails
    const int in = ::open(FTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        Fail("Cannot read file", FTemp);
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        FBuffer.assign(buffer, static_cast<std::size_t>(got));
        try {
            Flush();
        } catch (...) {
            ::close(in);
            throw;
        }
    }
    ::close(in);
    FByPath = false;
    CommitInPlace();
    std::error_code ec;
    std::filesystem::remove(FTemp, ec);
    Forget();
}

void TOutputFile::KeepModeAndOwner() {
    // A replaced file keeps who may read it: an export restricted to its owner stays so.
    if (FFd >= 0) {
        if (FHadTarget && (FOwner != ::geteuid() || FGroup != ::getegid()) &&
            ::fchown(FFd, FOwner, FGroup) != 0 && ::fchown(FFd, static_cast<uid_t>(-1), FGroup))
            errno = 0; // not allowed: the file keeps the running user as owner
        ::fchmod(FFd, FNewMode);
        return;
    }
    if (FHadTarget && (FOwner != ::geteuid() || FGroup != ::getegid()) &&
        ::chown(FTemp.c_str(), FOwner, FGroup) != 0 &&
        ::chown(FTemp.c_str(), static_cast<uid_t>(-1), FGroup))
        errno = 0;
    ::chmod(FTemp.c_str(), FNewMode);
}

void TOutputFile::CommitReplace(bool keepBackup) {
    if (FFd >= 0) {
        Flush();
        KeepModeAndOwner();
        const int fd = FFd;
        FFd = -1;
        if (::fsync(fd) != 0 || ::close(fd) != 0)
            FailWrite(FTarget);
    } else {
        KeepModeAndOwner();
        if (!SyncPath(FTemp))
            FailWrite(FTarget);
    }
    std::filesystem::path backup = FReplace;
    backup += ".bak";
    std::error_code ec;
    if (keepBackup && FHadTarget && std::filesystem::exists(FReplace, ec)) {
        std::filesystem::remove(backup, ec);
        // A hard link keeps the target in place until the rename below replaces it.
        if (::link(FReplace.c_str(), backup.c_str()) != 0)
            std::filesystem::copy_file(FReplace, backup, ec);
    }
    if (::rename(FTemp.c_str(), FReplace.c_str()) != 0) {
        int saved = errno;
        Discard();
        errno = saved;
        Fail("Cannot replace file", FTarget);
    }
    Forget();
}

void TOutputFile::Forget() {
    ForgetTempFile(FSlot);
    FSlot = -1;
    FTemp.clear();
    FInPlace = false;
    FByPath = false;
}

void TOutputFile::Discard() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTemp.empty()) {
        std::error_code ec;
        std::filesystem::remove(FTemp, ec);
    }
    Forget();
    FBuffer.clear();
    FWriteFailed = false;
}

std::string TOutputFile::ClaimName(const std::string& name) {
    std::set<std::string>& claimed = ClaimedNames();
    const std::filesystem::path path(name);
    if (claimed.insert(ClaimKey(path)).second)
        return name;
    for (int number = 2;; ++number) {
        std::filesystem::path candidate =
            path.parent_path() /
            (path.stem().string() + "_" + std::to_string(number) + path.extension().string());
        if (claimed.insert(ClaimKey(candidate)).second)
            return candidate.string();
    }
}

void TOutputFile::ForgetClaimedNames() {
    ClaimedNames().clear();
}

} // namespace tabulex
