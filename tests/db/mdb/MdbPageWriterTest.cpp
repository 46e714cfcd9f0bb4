/*
 * Tests a writer that keeps changed and newly allocated pages of a database file apart until
 * Commit writes them, journaling the old contents so that a change stopped partway can be rolled
 * back. Each test writes a file of lettered pages, changes some through the writer, then checks
 * the bytes on disk and whether the journal is left. Two scoped helpers set the writer's static
 * StopAfterPageWrites and SpillPages for one test and reset them when they go out of scope, so
 * later tests run with the usual values. Locking is checked through the access lock file and
 * through a descriptor held by MdbLockForChange.
 */
#include "db/mdb/MdbPageWriter.h"

#include "db/DbError.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tabulex {
namespace {

using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// A file of whole pages, each filled with its own number, so that every byte tells where it
// came from.
std::string NumberedPages(int count) {
    std::string bytes;
    for (int page = 0; page < count; ++page)
        bytes.append(kMdbPageSize, static_cast<char>('A' + page));
    return bytes;
}

// Changes pages 1 and 3 and adds two pages.
void ChangeSomePages(TMdbPageWriter& pages) {
    pages.Change(3)[10] = 'x';
    pages.Change(1)[0] = 'y';
    // With five pages the two allocations become pages 5 and 6. The commit test expects them
    // appended, and the spill test reads 'w' back from page 6.
    pages.Change(pages.Allocate())[0] = 'z';
    pages.Change(pages.Allocate())[1] = 'w';
}

struct TStopAfter {
    // Zero is also the value the tests that commit normally run with, so the destructor puts it
    // back even when an expectation fails.
    explicit TStopAfter(int writes) { TMdbPageWriter::StopAfterPageWrites = writes; }
    ~TStopAfter() { TMdbPageWriter::StopAfterPageWrites = 0; }
};

TEST(MdbPageWriter, CommitWritesThePagesAndRemovesTheJournal) {
    TTempDir dir;
    const auto path = dir / "db.mdb";
    WriteBytes(path, NumberedPages(5));
    {
        TMdbPageWriter pages(path);
        ChangeSomePages(pages);
        // Reads before the commit already see the writer's own changes, while untouched page 4
        // still shows its original 'E'.
        EXPECT_EQ(pages.Read(3)[10], 'x');
        EXPECT_EQ(pages.Read(4)[10], 'E');
        pages.Commit();
    }
    std::string expected = NumberedPages(5);
    expected[3 * kMdbPageSize + 10] = 'x';
    expected[1 * kMdbPageSize] = 'y';
    // Allocated pages reach the file zero-filled apart from the single bytes written into them.
    expected += 'z' + std::string(kMdbPageSize - 1, '\0');
    expected += std::string(1, '\0') + 'w' + std::string(kMdbPageSize - 2, '\0');
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
}

TEST(MdbPageWriter, KeepsAccessLockFileWhileItChangesAndLeavesOneItDidNotMake) {
    TTempDir dir;
    for (const char* name : {"db.mdb", "db.accdb"}) {
        const auto path = dir / name;
        auto lockFile = path;
        // The lock file takes the database's name: db.mdb gives db.ldb and db.accdb gives
        // db.laccdb.
        lockFile.replace_extension(path.extension() == ".accdb" ? ".laccdb" : ".ldb");
        WriteBytes(path, NumberedPages(2));
        {
            TMdbPageWriter pages(path);
            EXPECT_EQ(ReadBytes(lockFile).size(), 64u);
        }
        EXPECT_FALSE(std::filesystem::exists(lockFile));
        // A lock file the writer did not create must keep its content after a writer opens and
        // closes.
        WriteBytes(lockFile, "someone else");
        { TMdbPageWriter pages(path); }
        EXPECT_EQ(ReadBytes(lockFile), "someone else");
    }
}

TEST(MdbPageWriter, WithoutCommitTheFileStaysAsItWas) {
    TTempDir dir;
    const auto path = dir / "db.mdb";
    WriteBytes(path, NumberedPages(5));
    {
        TMdbPageWriter pages(path);
        ChangeSomePages(pages);
    }
    EXPECT_EQ(ReadBytes(path), NumberedPages(5));
}

// Each stop leaves a hot journal; the next open rolls it back to exactly the file before.
TEST(MdbPageWriter, AChangeStoppedAfterAnyPageWriteRollsBackToTheFileBefore) {
    TTempDir dir;
    const auto path = dir / "db.mdb";
    // Stops after the first to the fourth page write each leave a changed file and a journal,
    // which the next lines check.
    for (int stop = 1; stop <= 4; ++stop) {
        SCOPED_TRACE("stopped after page write " + std::to_string(stop));
        WriteBytes(path, NumberedPages(5));
        {
            TStopAfter after(stop);
            TMdbPageWriter pages(path);
            ChangeSomePages(pages);
            EXPECT_THROW(pages.Commit(), EMdbSimulatedCrash);
        }
        // Only a file that was really touched shows that RollBack restored something.
        EXPECT_NE(ReadBytes(path), NumberedPages(5));
        ASSERT_TRUE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
        EXPECT_TRUE(TMdbPageWriter::RollBack(path));
        EXPECT_EQ(ReadBytes(path), NumberedPages(5));
        EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
    }
}

struct TSpillBound {
    explicit TSpillBound(std::size_t pages) { TMdbPageWriter::SpillPages = pages; }
    ~TSpillBound() { TMdbPageWriter::SpillPages = kDefault; }
    // Member initializers run before the constructor body, so kDefault captures SpillPages before
    // the constructor overwrites it.
    const std::size_t kDefault = TMdbPageWriter::SpillPages;
};

// Pages spilled into the file before the commit: read back from it, put back when the change
// ends without a commit, and undone with their statement.
TEST(MdbPageWriter, SpilledPagesAreJournaledAndStillUndone) {
    // With a bound of one page, SpillIfLarge writes the held pages into the file.
    const TSpillBound bound(1);
    TTempDir dir;
    const auto path = dir / "db.mdb";
    WriteBytes(path, NumberedPages(5));
    {
        TMdbPageWriter pages(path);
        ChangeSomePages(pages);
        pages.SpillIfLarge();
        // After spilling, no changed pages are held in memory, yet reads still return the changed
        // bytes, now taken from the file.
        EXPECT_EQ(pages.ChangedPages(), 0u);
        EXPECT_NE(ReadBytes(path), NumberedPages(5));
        EXPECT_TRUE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
        EXPECT_EQ(pages.Read(3)[10], 'x');
        EXPECT_EQ(pages.Read(6)[1], 'w');
    }
    // Closing without a commit puts the spilled pages back from the journal and removes it.
    EXPECT_EQ(ReadBytes(path), NumberedPages(5));
    EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
    {
        TMdbPageWriter pages(path);
        pages.Change(2)[0] = 'k';
        // Undo drops everything after Mark, including spilled pages and the second change to page
        // 2; only the 'k' written before Mark is committed.
        pages.Mark();
        ChangeSomePages(pages);
        pages.Change(2)[1] = 'l';
        pages.SpillIfLarge();
        pages.Change(4)[0] = 'm';
        pages.Undo();
        pages.Commit();
    }
    std::string expected = NumberedPages(5);
    expected[2 * kMdbPageSize] = 'k';
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
}

TEST(MdbPageWriter, AJournalTornBeforeItWasSyncedLeavesTheFileAlone) {
    TTempDir dir;
    const auto path = dir / "db.mdb";
    WriteBytes(path, NumberedPages(5));
    // A crash while the journal was written: the database was not touched yet.
    WriteBytes(TMdbPageWriter::JournalPath(path), "TBXJRNL1\x00\x10");
    EXPECT_TRUE(TMdbPageWriter::RollBack(path));
    EXPECT_EQ(ReadBytes(path), NumberedPages(5));
    EXPECT_FALSE(std::filesystem::exists(TMdbPageWriter::JournalPath(path)));
}

TEST(MdbPageWriter, ADatabaseAnotherWriterHoldsIsRefusedAtOnce) {
    TTempDir dir;
    const auto path = dir / "db.mdb";
    WriteBytes(path, NumberedPages(2));
    // While this descriptor holds the change lock, a second writer is refused instead of waiting.
    const int held = MdbLockForChange(path);
    try {
        TMdbPageWriter pages(path);
        ADD_FAILURE() << "a second writer was let in";
    } catch (const EDbError& error) {
        EXPECT_NE(std::string(error.what()).find("is being changed by another program"),
                  std::string::npos)
            << error.what();
    }
    ::close(held);
    EXPECT_NO_THROW(TMdbPageWriter pages(path));
}

// Its permissions decide, even for root, whom the system would let write it.
TEST(MdbPageWriter, AHotJournalOfAFileThatMayNotBeWrittenIsRefusedClearly) {
    TTempDir dir;
    const auto path = dir / "db.mdb";
    WriteBytes(path, NumberedPages(5));
    {
        TStopAfter after(1);
        TMdbPageWriter pages(path);
        ChangeSomePages(pages);
        EXPECT_THROW(pages.Commit(), EMdbSimulatedCrash);
    }
    // With the file read-only, RollBack reports the half-changed file rather than ignoring the hot
    // journal.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    try {
        TMdbPageWriter::RollBack(path);
        ADD_FAILURE() << "the hot journal was ignored";
    } catch (const EDbError& error) {
        EXPECT_NE(std::string(error.what()).find("was left half-changed"), std::string::npos)
            << error.what();
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // Once the file can be written again, the same journal restores the original bytes.
    EXPECT_TRUE(TMdbPageWriter::RollBack(path));
    EXPECT_EQ(ReadBytes(path), NumberedPages(5));
}

} // namespace
} // namespace tabulex
