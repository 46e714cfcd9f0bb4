#pragma once

#include "db/mdb/MdbPageFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tabulex {

//! Thrown by the fault-injection hook in place of a crash: the change stops where it is,
//! its journal stays behind, and the next open must roll it back.
class EMdbSimulatedCrash : public std::runtime_error {
public:
    EMdbSimulatedCrash() : std::runtime_error("stopped by the fault-injection hook") {}
};

//! Changes pages of an existing Access file in place, crash-safe: changed pages are held in
//! memory until Commit, which first writes the original bytes of every one of them (and the
//! file's size) to a rollback journal beside the database and syncs it, then writes the
//! pages, syncs the database and removes the journal; the removal is the commit. A journal
//! found later ("hot") means a change was cut short: RollBack puts the original bytes back.
//! An advisory lock on the database keeps a second writer out for the whole change; like
//! Access, the change also keeps a lock file beside the database (.ldb, .laccdb) while it runs.
class TMdbPageWriter {
public:
    //! Opens the file for writing and takes its lock; throws EDbError when the file cannot
    //! be written or another process is changing it. A hot journal is rolled back first.
    explicit TMdbPageWriter(const std::filesystem::path& path);
    //! Without a Commit the file stays as it was (nothing was written to it).
    ~TMdbPageWriter();
    TMdbPageWriter(const TMdbPageWriter&) = delete;
    TMdbPageWriter& operator=(const TMdbPageWriter&) = delete;

    //! The page as the change sees it: changed bytes if it changed, else the file's; valid
    //! until the next Read.
    const TMdbPageBytes& Read(std::uint32_t page);
    //! The page to change in place; its original bytes are kept for the journal.
    TMdbPageBytes& Change(std::uint32_t page);
    //! A new page at the end of the file, zero-filled.
    std::uint32_t Allocate();
    std::uint32_t PageCount() const { return FPageCount; }
    //! Pages changed so far.
    std::size_t ChangedPages() const { return FChanged.size(); }
    //! Journals, writes and syncs the changed pages; then the change is durable.
    void Commit();
    //! Remembers the pages as they are now; Undo puts them back, so that one statement of a
    //! longer change can fail alone. A new Mark forgets the one before.
    void Mark();
    //! Drops every change made since Mark, pages allocated since included.
    void Undo();

    //! The journal's path for a database.
    static std::filesystem::path JournalPath(const std::filesystem::path& database);
    //! Puts back the pages a hot journal holds, when there is one; throws EDbError when the
    //! database cannot be written or another process holds its lock. Returns true when a
    //! journal was rolled back.
    static bool RollBack(const std::filesystem::path& database);
    //! Fault injection for tests: when positive, the commit throws EMdbSimulatedCrash after
    //! this many page writes to the database (the journal is complete by then).
    static inline int StopAfterPageWrites = 0;

private:
    void ReadFromFile(std::uint32_t page, TMdbPageBytes& into) const;
    void WriteJournal();
    void WritePages();
    [[noreturn]] void Fail(const std::string& what) const;

    void TakeAccessLockFile();

    std::filesystem::path FPath;
    int FFd = -1;
    std::filesystem::path FLockFile; // Access's lock file, when this change made it
    std::uint32_t FFilePages = 0;    // pages in the file before the change
    std::uint32_t FPageCount = 0;
    std::map<std::uint32_t, TMdbPageBytes> FChanged;
    // Since Mark: each page's bytes before its first change then (none: it was unchanged).
    bool FMarked = false;
    std::map<std::uint32_t, std::optional<TMdbPageBytes>> FSaved;
    std::uint32_t FMarkedPageCount = 0;
    void Save(std::uint32_t page);
    TMdbPageBytes FReadBuffer{};
    std::uint32_t FReadPage = UINT32_MAX;
};

//! Takes the advisory lock of a database for a change; throws EDbError naming the file when
//! another process holds it. Returns the open descriptor, which holds the lock until closed.
int MdbLockForChange(const std::filesystem::path& database);

} // namespace tabulex
