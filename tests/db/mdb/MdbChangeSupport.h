#pragma once

// Helpers of the tests that change Access files in place: copies of the shared fixtures, the
// change through a connection, and the checks every changed file must pass.

#include "db/DbConnection.h"
#include "db/mdb/AccessReaders.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbPageFile.h"
#include "db/mdb/MdbPageWriter.h"
#include "db/mdb/MdbTable.h"
#include "support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tabulex::dbtest {

//! A writable copy of a shared fixture in dir.
inline std::filesystem::path CopyOf(const test::TTempDir& dir, const std::string& fixture) {
    const auto path = dir / std::filesystem::path(fixture).filename();
    std::filesystem::copy_file(test::Fixture(fixture), path,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    return path;
}

//! Runs the statements through a connection of their own, as a script runs them.
inline void ChangeAll(const std::filesystem::path& path, const std::vector<std::string>& changes) {
    TDbConnection connection;
    connection.SetDatabase(path.string());
    connection.Open();
    connection.ApplyChanges(changes);
}

//! What one statement run on a file changed: the table's definition page (to tell its pages)
//! and the rows the statement reports.
struct TOneChange {
    std::uint32_t TablePage = 0;
    std::size_t Rows = 0;
};
inline TOneChange ApplyOne(const std::filesystem::path& path, const std::string& table,
                           const std::string& statement) {
    TDbConnection connection;
    connection.SetDatabase(path.string());
    connection.Open();
    TOneChange change;
    change.TablePage = connection.File().Table(table)->DefPage();
    connection.ApplyChanges({statement});
    change.Rows = connection.ChangedRows();
    return change;
}

//! Pages the change did not touch stay byte for byte; changed ones belong to the table (its
//! definition, data and index pages name it as their owner), its long values or the file's
//! map of free pages (page 1). At least one page changed.
inline void ExpectOnlyTablePagesChanged(const std::string& before, const std::string& after,
                                        std::uint32_t tdefPage) {
    ASSERT_LE(before.size(), after.size());
    int changed = 0;
    for (std::size_t at = 0; at < before.size(); at += kMdbPageSize) {
        if (before.compare(at, kMdbPageSize, after, at, kMdbPageSize) == 0)
            continue;
        ++changed;
        const auto* page = reinterpret_cast<const std::uint8_t*>(after.data() + at);
        const std::uint32_t owner = page[4] | page[5] << 8 | page[6] << 16 | page[7] << 24;
        const std::size_t number = at / kMdbPageSize;
        EXPECT_TRUE(number == tdefPage || number == 1 || owner == tdefPage || owner == kMdbLvalTag)
            << "page " << number << " of another owner changed";
    }
    EXPECT_GT(changed + (after.size() > before.size() ? 1 : 0), 0);
}

//! mdb-export and access-check (every index scanned, every row looked up by its keys) read
//! the table with this many rows.
inline void ExpectIndependentReadersAgree(const std::filesystem::path& path,
                                          const std::string& table, std::size_t rows) {
    const auto exported = RunCommand("mdb-export " + ShellQuote(path.string()) + " " +
                                     ShellQuote(table) + " 2>/dev/null | wc -l");
    EXPECT_EQ(exported.Output, std::to_string(rows + 1) + "\n");
    if (const auto tool = AccessCheck(); !tool.empty()) {
        const auto check = RunCommand(tool + " " + ShellQuote(path.string()) + " 2>&1");
        EXPECT_EQ(check.Status, 0) << check.Output;
        EXPECT_NE(check.Output.find("table\t" + table + "\t" + std::to_string(rows) + "\t"),
                  std::string::npos)
            << check.Output;
        const auto lookup = IndexLookup(path.string());
        EXPECT_EQ(lookup.Status, 0) << lookup.Output;
    }
}

//! Runs change on copies of original, cut short after every 17th page write of its commit and
//! killed at random moments; after each, the next open (which rolls a hot journal back) gives
//! exactly the file before or the file after the change, and count (a query) agrees.
inline void ExpectCutShortLeavesBeforeOrAfter(const std::filesystem::path& original,
                                              const std::filesystem::path& path,
                                              const std::vector<std::string>& change,
                                              const std::string& count) {
    auto rows = [&] { return OurRows(path.string(), count); };
    const std::string before = test::ReadBytes(original);
    test::WriteBytes(path, before);
    const auto rowsBefore = rows();
    ChangeAll(path, change);
    const std::string after = test::ReadBytes(path);
    const auto rowsAfter = rows();
    ASSERT_FALSE(after == before);
    ASSERT_NE(rowsAfter, rowsBefore);

    for (int stop = 1; stop < 2000; stop += 17) {
        SCOPED_TRACE("stopped after page write " + std::to_string(stop));
        test::WriteBytes(path, before);
        TMdbPageWriter::StopAfterPageWrites = stop;
        bool stopped = false;
        try {
            ChangeAll(path, change);
        } catch (const EMdbSimulatedCrash&) {
            stopped = true;
        }
        TMdbPageWriter::StopAfterPageWrites = 0;
        if (!stopped) {
            EXPECT_TRUE(test::ReadBytes(path) == after);
            break;
        }
        EXPECT_EQ(rows(), rowsBefore);
        EXPECT_TRUE(test::ReadBytes(path) == before);
    }

    std::mt19937 random(26);
    for (int round = 0; round < 10; ++round) {
        test::WriteBytes(path, before);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                ChangeAll(path, change);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::usleep(std::uniform_int_distribution<int>(0, 300000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto now = rows();
        EXPECT_TRUE(now == rowsBefore || now == rowsAfter);
        const std::string bytes = test::ReadBytes(path);
        EXPECT_TRUE(bytes == before || bytes == after) << "round " << round;
    }
}

} // namespace tabulex::dbtest
