/*
 * Provides an unnamed scratch file that is appended through a memory buffer and read back at any
 * offset. Appended bytes reach the file by pwrite at FWritten when the buffer would overflow or
 * when a read needs them, so ReadAt also sees bytes still buffered.
 */
#include "workbook/WorkbookTempFile.h"

#include "workbook/WorkbookError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tabulex {

namespace {

// Call it before anything else can change errno.
[[noreturn]] void Fail(const std::string& what) {
    throw EWorkbookFileError(what + ": " + std::strerror(errno));
}

// O_TMPFILE makes a file with no name; otherwise mkostemp makes a named one that is unlinked at
// once, so either way it goes when closed. Returns -1 when both fail.
int OpenUnnamed(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    std::string pattern = (folder / ".tabulex-sheet-XXXXXX").string();
    int fd2 = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd2 >= 0)
        ::unlink(pattern.c_str());
    return fd2;
}

} // namespace

TWorkbookTempFile::TWorkbookTempFile(const std::filesystem::path& folder) {
    // An empty folder means the current directory.
    std::filesystem::path place = folder.empty() ? std::filesystem::path(".") : folder;
    FFd = OpenUnnamed(place);
    // A folder that takes no scratch file (read-only, odd file system) still lets the
    // system's temporary folder serve.
    if (FFd < 0)
        FFd = OpenUnnamed(std::filesystem::temp_directory_path());
    if (FFd < 0)
        Fail("Cannot create a temporary file in \"" + place.string() + "\"");
    FBuffer.reserve(BufferSize);
}

TWorkbookTempFile::~TWorkbookTempFile() {
    if (FFd >= 0)
        ::close(FFd);
}

// A write that would overflow flushes first, and one of BufferSize or more is flushed at once, so
// the buffer holds at most BufferSize bytes between calls.
void TWorkbookTempFile::Append(std::string_view bytes) {
    if (FBuffer.size() + bytes.size() > BufferSize)
        Flush();
    if (bytes.size() >= BufferSize) {
        FBuffer.append(bytes);
        Flush();
        return;
    }
    FBuffer.append(bytes);
}

// pwrite leaves the descriptor's offset alone; partial writes continue and EINTR retries.
void TWorkbookTempFile::Flush() {
    const char* data = FBuffer.data();
    std::size_t left = FBuffer.size();
    while (left > 0) {
        ssize_t written = ::pwrite(FFd, data, left, static_cast<off_t>(FWritten));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot write the temporary sheet file");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        FWritten += static_cast<std::uint64_t>(written);
    }
    FBuffer.clear();
}

void TWorkbookTempFile::ReadAt(std::uint64_t offset, std::size_t length, char* out) {
    if (offset + length > Size())
        throw std::logic_error("Read beyond the end of the temporary sheet file");
    if (offset + length > FWritten)
        Flush();
    while (length > 0) {
        ssize_t got = ::pread(FFd, out, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // A pread of 0 bytes means the file ended early and fails.
        if (got <= 0)
            Fail("Cannot read the temporary sheet file");
        out += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
}

// One reused buffer serves every chunk, so sink's view is valid only during its call.
void TWorkbookTempFile::ReadRange(std::uint64_t offset, std::uint64_t length,
                                  const std::function<void(std::string_view)>& sink) {
    FReadBuffer.resize(BufferSize);
    while (length > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, BufferSize));
        ReadAt(offset, chunk, FReadBuffer.data());
        sink(std::string_view(FReadBuffer.data(), chunk));
        offset += chunk;
        length -= chunk;
    }
}

} // namespace tabulex
