#include "db/mdb/MdbPageWriter.h"

#include "db/DbError.h"
#include "db/mdb/MdbValue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace tabulex {

namespace {

// The journal: a header (magic, page size, the database's size before the change, the number
// of records, a checksum of the header), then per page its number, its original bytes and a
// checksum. Records whose checksum fails were never synced, so the database was not touched
// after them either.
constexpr char kMagic[8] = {'T', 'B', 'X', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kRecordSize = 4 + kMdbPageSize + 4;
constexpr std::uint32_t kOpenRecords = 0xFFFFFFFF; // records up to the first failing checksum

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

std::uint32_t Checksum(const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

// pread and pwrite until every byte is through, across interruptions and short transfers.
template <typename TBytes, typename TTransfer>
bool TransferAll(TTransfer transfer, int fd, TBytes* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    return TransferAll(::pwrite, fd, data, size, offset);
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
    return TransferAll(::pread, fd, data, size, offset);
}

// A new or removed journal is durable only once its folder is synced.
void SyncFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

[[noreturn]] void RestoreFailed(const std::filesystem::path& database, const char* why) {
    throw EDbError("The Access database " + Quoted(database) +
                   " was left half-changed by a change that did not finish, and its original "
                   "pages cannot be put back from " +
                   Quoted(TMdbPageWriter::JournalPath(database)) + ": " + why + ".");
}

// Puts the journal's pages back into the database open (and locked) as fd.
void RollBackWith(int fd, const std::filesystem::path& database) {
    const std::filesystem::path journal = TMdbPageWriter::JournalPath(database);
    const std::string bytes = ReadFile(journal);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const bool whole = bytes.size() >= kHeaderSize && std::memcmp(data, kMagic, 8) == 0 &&
                       MdbU32(data + 8) == kMdbPageSize && MdbU32(data + 24) == Checksum(data, 24);
    if (whole) {
        const std::uint32_t records = MdbU32(data + 20);
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::size_t at = kHeaderSize + i * kRecordSize;
            if (at + kRecordSize > bytes.size() ||
                MdbU32(data + at + 4 + kMdbPageSize) != Checksum(data + at, 4 + kMdbPageSize))
                break; // never synced, so the database was not written either
            const auto offset = static_cast<off_t>(MdbU32(data + at)) * kMdbPageSize;
            if (!WriteAll(fd, data + at + 4, kMdbPageSize, offset))
                RestoreFailed(database, std::strerror(errno));
        }
        if (::ftruncate(fd, static_cast<off_t>(MdbU64(data + 12))) != 0 || ::fsync(fd) != 0)
            RestoreFailed(database, std::strerror(errno));
    }
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        RestoreFailed(database, std::strerror(errno));
    SyncFolder(journal);
}

bool HasJournal(const std::filesystem::path& database) {
    std::error_code error;
    return std::filesystem::exists(TMdbPageWriter::JournalPath(database), error);
}

} // namespace

int MdbLockForChange(const std::filesystem::path& database) {
    const int fd = ::open(database.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EROFS || error == EPERM)
            throw EDbReadOnly("The Access database " + Quoted(database) +
                              " cannot be changed: the file may not be written (" +
                              std::strerror(error) + ").");
        throw EDbError("The Access database " + Quoted(database) +
                       " cannot be opened for a change: " + std::strerror(error) + ".");
    }
    // A file whose permissions forbid writing stays unchanged even for a user (root) whom
    // the system would let write it.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ::close(fd);
        throw EDbReadOnly("The Access database " + Quoted(database) +
                          " cannot be changed: the file may not be written (it is read-only).");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw EDbError("The Access database " + Quoted(database) +
                           " is being changed by another program; try again when it is done.");
        throw EDbError("The Access database " + Quoted(database) +
                       " cannot be locked for a change: " + std::strerror(error) + ".");
    }
    return fd;
}

std::filesystem::path TMdbPageWriter::JournalPath(const std::filesystem::path& database) {
    return std::filesystem::path(database.string() + "-journal");
}

bool TMdbPageWriter::RollBack(const std::filesystem::path& database) {
    if (!HasJournal(database))
        return false;
    int fd = -1;
    try {
        fd = MdbLockForChange(database);
    } catch (const EDbReadOnly&) {
        RestoreFailed(database, "the file may not be written; make it writable and open it again");
    }
    try {
        RollBackWith(fd, database);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

TMdbPageWriter::TMdbPageWriter(const std::filesystem::path& path) : FPath(path) {
    FFd = MdbLockForChange(path);
    try {
        if (HasJournal(path))
            RollBackWith(FFd, path);
        struct stat info {};
        if (::fstat(FFd, &info) != 0)
            Fail(std::strerror(errno));
        FFilePages =
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size) / kMdbPageSize);
        FPageCount = FFilePages;
        FDiskPages = FFilePages;
        TakeAccessLockFile();
    } catch (...) {
        ::close(FFd);
        throw;
    }
}

TMdbPageWriter::~TMdbPageWriter() {
    // A change that wrote pages early and did not commit is put back now; one stopped by the
    // fault-injection hook stays as a crash would leave it.
    if (FJournalFd >= 0) {
        ::close(FJournalFd);
        if (!FCrashed) {
            try {
                RollBackWith(FFd, FPath);
            } catch (const EDbError&) {
                // The journal stays; the next open rolls it back.
            }
        }
    }
    if (FScratchFd >= 0)
        ::close(FScratchFd);
    if (!FLockFile.empty())
        ::unlink(FLockFile.c_str());
    if (FFd >= 0)
        ::close(FFd);
}

// Access lists the users of a database in a lock file beside it, one record of a 32-byte
// computer name and a 32-byte user name each; one that exists belongs to whoever made it.
void TMdbPageWriter::TakeAccessLockFile() {
    std::filesystem::path lockFile = FPath;
    lockFile.replace_extension(FPath.extension() == ".accdb" ? ".laccdb" : ".ldb");
    const int fd = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::uint8_t record[64];
    std::memset(record, ' ', sizeof record);
    char host[33] = {};
    ::gethostname(host, 32);
    std::memcpy(record, host, std::strlen(host));
    std::memcpy(record + 32, "Admin", 5);
    WriteAll(fd, record, sizeof record, 0);
    ::close(fd);
    FLockFile = lockFile;
}

void TMdbPageWriter::Fail(const std::string& what) const {
    throw EDbError("The Access database " + Quoted(FPath) + " cannot be changed: " + what + ".");
}

void TMdbPageWriter::ReadFromFile(std::uint32_t page, TMdbPageBytes& into) const {
    if (page >= FDiskPages) {
        into.fill(0);
        return;
    }
    if (!ReadAll(FFd, into.data(), kMdbPageSize, static_cast<off_t>(page) * kMdbPageSize))
        Fail("page " + std::to_string(page) + " cannot be read");
}

const TMdbPageBytes& TMdbPageWriter::Read(std::uint32_t page) {
    if (page >= FPageCount)
        Fail("page " + std::to_string(page) + " lies beyond the end of the file");
    const auto changed = FChanged.find(page);
    if (changed != FChanged.end())
        return changed->second;
    if (FReadPage != page) {
        ReadFromFile(page, FReadBuffer);
        FReadPage = page;
    }
    return FReadBuffer;
}

void TMdbPageWriter::Save(std::uint32_t page) {
    // Pages added since Mark need nothing kept: Undo drops them. Nor does any page when the
    // change began with the Mark: Undo then drops the whole change.
    if (!FMarked || FMarkedAtStart || page >= FMarkedPageCount || FSaved.count(page) ||
        FSavedAside.count(page))
        return;
    const auto found = FChanged.find(page);
    FSaved.emplace(page, found == FChanged.end() ? std::nullopt
                                                 : std::optional<TMdbPageBytes>(found->second));
}

void TMdbPageWriter::Mark() {
    FMarked = true;
    FMarkedAtStart = FChanged.empty() && FJournalFd < 0 && FPageCount == FFilePages;
    FSaved.clear();
    FSavedAside.clear();
    FScratchSize = 0;
    FMarkedPageCount = FPageCount;
}

void TMdbPageWriter::Undo() {
    if (!FMarked)
        return;
    if (FMarkedAtStart) {
        Abandon(); // the journal holds every page the spills wrote
        return;
    }
    for (auto& [page, bytes] : FSaved) {
        if (bytes)
            FChanged[page] = *bytes;
        else
            FChanged.erase(page);
    }
    for (const auto& [page, offset] : FSavedAside) {
        if (!ReadAll(FScratchFd, FChanged[page].data(), kMdbPageSize, offset))
            Fail("the pages before the statement cannot be read back: " +
                 std::string(std::strerror(errno)));
    }
    for (auto page = FChanged.lower_bound(FMarkedPageCount); page != FChanged.end();)
        page = FChanged.erase(page);
    FSaved.clear();
    FSavedAside.clear();
    FScratchSize = 0;
    FPageCount = FMarkedPageCount;
    FReadPage = UINT32_MAX;
}

// The pages a spill is about to write keep their bytes from before the statement in a
// scratch file, so that the statement can still be undone alone.
void TMdbPageWriter::SaveSpilled() {
    if (!FMarked || FMarkedAtStart)
        return;
    if (FScratchFd < 0) {
        std::string name =
            (std::filesystem::temp_directory_path() / "tabulex-undo-XXXXXX").string();
        FScratchFd = ::mkstemp(name.data());
        if (FScratchFd < 0)
            Fail("a scratch file cannot be made: " + std::string(std::strerror(errno)));
        ::unlink(name.c_str());
    }
    TMdbPageBytes bytes{};
    for (auto saved = FSaved.begin(); saved != FSaved.end();) {
        const std::uint32_t page = saved->first;
        if (saved->second)
            bytes = *saved->second;
        else
            ReadFromFile(page, bytes);
        if (!WriteAll(FScratchFd, bytes.data(), kMdbPageSize, FScratchSize))
            Fail("a scratch file cannot be written: " + std::string(std::strerror(errno)));
        FSavedAside[page] = FScratchSize;
        FScratchSize += static_cast<off_t>(kMdbPageSize);
        saved = FSaved.erase(saved);
    }
}

TMdbPageBytes& TMdbPageWriter::Change(std::uint32_t page) {
    if (page >= FPageCount)
        Fail("page " + std::to_string(page) + " lies beyond the end of the file");
    Save(page);
    const auto found = FChanged.find(page);
    if (found != FChanged.end())
        return found->second;
    TMdbPageBytes& bytes = FChanged[page];
    ReadFromFile(page, bytes);
    return bytes;
}

std::uint32_t TMdbPageWriter::Allocate() {
    const std::uint32_t page = FPageCount++;
    Save(page);
    FChanged[page].fill(0);
    return page;
}

// The journal's header goes first and once: its count of records stands open, as records
// are added by each spill; the rollback reads them up to the first that fails its checksum.
void TMdbPageWriter::JournalHeldPages() {
    const std::filesystem::path journal = JournalPath(FPath);
    if (FJournalFd < 0) {
        FJournalFd = ::open(journal.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (FJournalFd < 0)
            Fail("its journal " + Quoted(journal) + " cannot be made: " + std::strerror(errno));
        std::uint8_t header[kHeaderSize] = {};
        std::memcpy(header, kMagic, 8);
        PutU32(header + 8, kMdbPageSize);
        PutU64(header + 12, static_cast<std::uint64_t>(FFilePages) * kMdbPageSize);
        PutU32(header + 20, kOpenRecords);
        PutU32(header + 24, Checksum(header, 24));
        FJournalRecords = 0;
        FJournaled.assign(FFilePages, false);
        if (!WriteAll(FJournalFd, header, kHeaderSize, 0)) {
            const int error = errno;
            ::close(FJournalFd);
            FJournalFd = -1;
            ::unlink(journal.c_str());
            Fail("its journal " + Quoted(journal) + " cannot be written: " + std::strerror(error));
        }
    }
    // Records go out one by one, so memory does not grow with the change; one sync covers
    // them all before any page they keep is written.
    std::vector<std::uint8_t> record(kRecordSize);
    TMdbPageBytes original{};
    bool written = true;
    for (const auto& entry : FChanged) {
        const std::uint32_t page = entry.first;
        if (page >= FFilePages || FJournaled[page])
            continue; // new pages go with the truncation; journaled ones are there already
        PutU32(record.data(), page);
        ReadFromFile(page, original);
        std::memcpy(record.data() + 4, original.data(), kMdbPageSize);
        PutU32(record.data() + 4 + kMdbPageSize, Checksum(record.data(), 4 + kMdbPageSize));
        written =
            written &&
            WriteAll(FJournalFd, record.data(), kRecordSize,
                     static_cast<off_t>(kHeaderSize +
                                        static_cast<std::size_t>(FJournalRecords) * kRecordSize));
        FJournaled[page] = true;
        ++FJournalRecords;
    }
    written = written && ::fsync(FJournalFd) == 0;
    if (!written)
        throw EDbError("its journal " + Quoted(journal) +
                       " cannot be written: " + std::strerror(errno));
    SyncFolder(journal);
}

void TMdbPageWriter::WriteHeldPages() {
    for (const auto& [page, bytes] : FChanged) {
        if (StopAfterPageWrites > 0 && FPageWrites == StopAfterPageWrites) {
            FCrashed = true;
            throw EMdbSimulatedCrash();
        }
        if (!WriteAll(FFd, bytes.data(), kMdbPageSize, static_cast<off_t>(page) * kMdbPageSize))
            throw EDbError(std::string("page ") + std::to_string(page) +
                           " cannot be written: " + std::strerror(errno));
        ++FPageWrites;
        FDiskPages = std::max(FDiskPages, page + 1);
    }
}

void TMdbPageWriter::SpillIfLarge() {
    if (FChanged.size() <= SpillPages)
        return;
    SaveSpilled();
    try {
        JournalHeldPages();
        WriteHeldPages();
    } catch (const EMdbSimulatedCrash&) {
        throw;
    } catch (const EDbError& error) {
        Abandon();
        Fail(error.what());
    }
    FChanged.clear();
    FReadPage = UINT32_MAX;
}

// After a failed write, the file goes back to how it was before the change, journal removed.
void TMdbPageWriter::Abandon() {
    if (FJournalFd >= 0) {
        ::close(FJournalFd);
        FJournalFd = -1;
        RollBackWith(FFd, FPath);
    }
    FPageCount = FFilePages;
    EndChange();
}

void TMdbPageWriter::EndChange() {
    FChanged.clear();
    FSaved.clear();
    FSavedAside.clear();
    FScratchSize = 0;
    FMarked = false;
    FFilePages = FPageCount;
    FDiskPages = FPageCount;
    FJournaled.clear();
    FJournalRecords = 0;
    FPageWrites = 0;
    FReadPage = UINT32_MAX;
}

void TMdbPageWriter::Commit() {
    if (FChanged.empty() && FJournalFd < 0)
        return;
    try {
        JournalHeldPages();
        WriteHeldPages();
        if (StopAfterPageWrites > 0 && FPageWrites == StopAfterPageWrites) {
            FCrashed = true;
            throw EMdbSimulatedCrash();
        }
        // Pages a spill wrote for a statement later undone lie past the end.
        const auto size = static_cast<off_t>(FPageCount) * static_cast<off_t>(kMdbPageSize);
        if (FDiskPages > FPageCount && ::ftruncate(FFd, size) != 0)
            throw EDbError(std::string("the file cannot be cut to its size: ") +
                           std::strerror(errno));
        if (::fsync(FFd) != 0)
            throw EDbError(std::string("the file cannot be synced: ") + std::strerror(errno));
    } catch (const EMdbSimulatedCrash&) {
        throw;
    } catch (const EDbError& error) {
        // The journal still holds every original page: put them back now.
        Abandon();
        Fail(error.what());
    }
    const std::filesystem::path journal = JournalPath(FPath);
    ::close(FJournalFd);
    FJournalFd = -1;
    if (::unlink(journal.c_str()) != 0)
        Fail("its journal " + Quoted(journal) + " cannot be removed: " + std::strerror(errno));
    SyncFolder(journal);
    EndChange();
}

} // namespace tabulex
