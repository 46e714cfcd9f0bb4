#pragma once

#include "db/mdb/MdbPageFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tabulex {

//! Thrown by the fault-injection hook in place of a crash: the change stops where it is,
//! its journal stays behind, and the next open must roll it back.
class EMdbSimulatedCrash : public std::runtime_error {
public:
    EMdbSimulatedCrash() : std::runtime_error("stopped by the fault-injection hook") {}
};

//! Changes pages of an existing Access file in place, crash-safe: changed pages are held in
//! memory; before any of them reaches the file, the original bytes of every one (and the
//! file's size) go to a rollback journal beside the database, which is synced. When more
//! pages are held than a bound allows, Spill journals them and writes them into the file
//! early, so memory stays flat however large the change; Commit writes the rest, syncs the
//! database and removes the journal: the removal is the commit. A journal found later
//! ("hot") means a change was cut short: RollBack puts the original bytes back. An advisory
//! lock on the database keeps a second writer out for the whole change; like Access, the
//! change also keeps a lock file beside the database (.ldb, .laccdb) while it runs.
class TMdbPageWriter {
public:
    //! Opens the file for writing and takes its lock; throws EDbError when the file cannot
    //! be written or another process is changing it. A hot journal is rolled back first.
    explicit TMdbPageWriter(const std::filesystem::path& path);
    //! Without a Commit the file is put back as it was (from the journal, after a spill).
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
    //! Pages changed and held so far.
    std::size_t ChangedPages() const { return FChanged.size(); }
    //! Writes the held pages into the file (their originals journaled and synced first) when
    //! they pass the bound, and drops them. Only where no page reference is held (between
    //! rows): a spilled page is read back from the file.
    void SpillIfLarge();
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
    //! Fault injection for tests: when positive, a spill or the commit throws
    //! EMdbSimulatedCrash after this many page writes to the database in one change (the
    //! journal holds every page written by then).
    static inline int StopAfterPageWrites = 0;
    //! The number of held pages past which SpillIfLarge writes them (about 16 MB).
    static inline std::size_t SpillPages = 4096;

private:
    void ReadFromFile(std::uint32_t page, TMdbPageBytes& into) const;
    void JournalHeldPages();
    void WriteHeldPages();
    void SaveSpilled();
    void Abandon();
    void EndChange();
    [[noreturn]] void Fail(const std::string& what) const;

    void TakeAccessLockFile();

    std::filesystem::path FPath;
    int FFd = -1;
    std::filesystem::path FLockFile; // Access's lock file, when this change made it
    std::uint32_t FFilePages = 0;    // pages in the file before the change
    std::uint32_t FDiskPages = 0;    // pages in the file now (spills may add some)
    std::uint32_t FPageCount = 0;
    std::map<std::uint32_t, TMdbPageBytes> FChanged;
    // The journal while the change lasts: its records, and which original pages it holds.
    int FJournalFd = -1;
    std::uint32_t FJournalRecords = 0;
    std::vector<bool> FJournaled;
    int FPageWrites = 0;   // page writes to the database in this change
    bool FCrashed = false; // the fault-injection hook stopped the change
    // Since Mark: each page's bytes before its first change then (none: the file's bytes);
    // once a spill writes the page, those bytes wait in a scratch file (their offset there).
    bool FMarked = false;
    bool FMarkedAtStart = false; // Mark came before any change
    std::map<std::uint32_t, std::optional<TMdbPageBytes>> FSaved;
    std::map<std::uint32_t, off_t> FSavedAside;
    int FScratchFd = -1;
    off_t FScratchSize = 0;
    std::uint32_t FMarkedPageCount = 0;
    void Save(std::uint32_t page);
    TMdbPageBytes FReadBuffer{};
    std::uint32_t FReadPage = UINT32_MAX;
};

//! Takes the advisory lock of a database for a change; throws EDbError naming the file when
//! another process holds it. Returns the open descriptor, which holds the lock until closed.
int MdbLockForChange(const std::filesystem::path& database);

} // namespace tabulex
