#include "log/LogFiles.h"

#include "platform/CodePage.h"
#include "platform/Strings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tabulex {

namespace {

std::mutex& LogFileLock() {
    static std::mutex lock;
    return lock;
}

std::string ErrorText(int error) {
    char buffer[256];
    // The GNU variant returns the text, which may or may not live in buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

EInOutError::EInOutError(int errorCode, fs::path fileName)
    : std::runtime_error("I/O error " + std::to_string(errorCode)), FErrorCode(errorCode),
      FFileName(std::move(fileName)) {}

std::string LogTimeStamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_nsec / 1000000));
    return text;
}

void AppendLogLine(const fs::path& fileName, std::string_view text) {
    if (fileName.empty())
        return;
    std::string line;
    line.reserve(text.size() + 30);
    // Names from a database or a session file reach the log: none may drive a terminal.
    line.append("[")
        .append(LogTimeStamp())
        .append("] ")
        .append(EscapeControls(text))
        .append("\r\n");
    std::lock_guard lock(LogFileLock());
    int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EInOutError(errno, fileName);
    bool written = WriteAll(fd, line);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        throw EInOutError(error, fileName);
}

std::string TestWrite(const fs::path& fileName) {
    // An existing file is only opened: truncating it would destroy what the test guards.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        created = true;
    }
    if (fd < 0)
        return ErrorText(errno);
    bool written = !created || WriteAll(fd, "\r\n");
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    return written ? std::string() : ErrorText(error);
}

std::string ReadFileText(const fs::path& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open file \"" + fileName.string() +
                                 "\": " + ErrorText(errno));
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text = DecodeTextBytes(bytes);
    std::string result;
    result.reserve(text.size() + text.size() / 32);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        result.append(text, pos, end - pos).append("\r\n");
        pos = end;
        if (pos < text.size())
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    }
    return result;
}

std::string ProgramDataFolder(std::string_view name) {
    fs::path folder = ApplicationDataFolder().parent_path() / name;
    EnsureFolder(folder);
    return folder.string() + "/";
}

std::string ExceptionLogPath(std::string_view name) {
    return ProgramDataFolder(name) + "exception.log";
}

} // namespace tabulex
