// Damaged and foreign files give clear errors: no crash, no hang, no stray output.
#include "db/DbError.h"
#include "db/DbTestUtil.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbTableDump.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <unistd.h>

namespace tabulex {
namespace {

using test::Fixture;
using test::TTempDir;

// Opens a file and reads every value of every table; returns the error text, empty when
// everything read. Any exception other than the layer's own fails the test.
std::string ReadEverything(const std::string& path) {
    try {
        auto file = TMdbFile::Open(path, {});
        for (const TMdbObject& object : file->Catalog().Objects()) {
            if (!object.IsTable())
                continue;
            try {
                auto table = file->TableById(object.Id);
                if (!table)
                    continue;
                TMdbCursor cursor(file, table);
                const int columns = static_cast<int>(table->Columns().size());
                while (cursor.Next())
                    for (int c = 0; c < columns; ++c)
                        if (!cursor.IsNull(c))
                            (void)cursor.Text(c);
            } catch (const EDbDamaged& error) {
                EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos);
            }
        }
        (void)ReadQueryDefRows(*file);
        return {};
    } catch (const EDbError& error) {
        EXPECT_GT(std::string(error.what()).size(), 10u);
        return error.what();
    }
}

TEST(MdbRobustness, RefusesFilesThatAreNoAccessDatabases) {
    TTempDir dir;
    test::WriteBytes(dir / "empty.mdb", "");
    test::WriteBytes(dir / "text.mdb", "This is a text file, not a database.\n");
    std::filesystem::create_directory(dir / "folder.mdb");
    EXPECT_THROW(TMdbFile::Open((dir / "empty.mdb").string(), {}), EDbNotAccessFile);
    EXPECT_THROW(TMdbFile::Open((dir / "text.mdb").string(), {}), EDbNotAccessFile);
    EXPECT_THROW(TMdbFile::Open((dir / "folder.mdb").string(), {}), EDbNotAccessFile);
    EXPECT_THROW(TMdbFile::Open((dir / "missing.mdb").string(), {}), EDbFileNotFound);
    EXPECT_NE(ReadEverything((dir / "empty.mdb").string()).find("empty"), std::string::npos);
    EXPECT_NE(ReadEverything((dir / "text.mdb").string()).find("not an Access database"),
              std::string::npos);
    EXPECT_NE(ReadEverything((dir / "folder.mdb").string()).find("folder"), std::string::npos);
    EXPECT_NE(ReadEverything((dir / "missing.mdb").string()).find("does not exist"),
              std::string::npos);
}

TEST(MdbRobustness, TruncatedCopiesGiveClearErrors) {
    TTempDir dir;
    for (const char* name : {"V1997/test.mdb", "V2003/numeric.mdb", "V2010/complex.accdb"}) {
        const std::string bytes = test::ReadBytes(Fixture(name));
        for (std::size_t length :
             {std::size_t{1}, std::size_t{100}, std::size_t{2048}, std::size_t{4096 * 2 + 17},
              std::size_t{4096 * 3}, std::size_t{4096 * 5}, bytes.size() / 3, bytes.size() / 2,
              bytes.size() - 4096, bytes.size() - 1}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(length));
            const auto path = dir / "cut.mdb";
            test::WriteBytes(path, bytes.substr(0, length));
            const std::string error = ReadEverything(path.string());
            if (length < 4096 * 3) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(MdbRobustness, MutatedCopiesGiveClearErrorsOrRead) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    std::mt19937 random(20240601);
    for (const char* name :
         {"V1997/test.mdb", "V2003/numeric.mdb", "V2010/complex.accdb", "V2019/extdate.accdb"}) {
        const std::string original = test::ReadBytes(Fixture(name));
        for (int copy = 0; copy < 12; ++copy) {
            std::string bytes = original;
            // Change bytes in the pages that matter most: the first pages hold the header,
            // the catalog and the first table definitions.
            std::uniform_int_distribution<std::size_t> where(
                0, std::min<std::size_t>(bytes.size(), 4096 * 24) - 1);
            std::uniform_int_distribution<int> value(0, 255);
            const int changes = 1 + copy * 4;
            for (int i = 0; i < changes; ++i)
                bytes[where(random)] = static_cast<char>(value(random));
            SCOPED_TRACE(std::string(name) + " copy " + std::to_string(copy));
            const auto path = dir / "mutated.mdb";
            test::WriteBytes(path, bytes);
            ReadEverything(path.string());
        }
    }
}

TEST(MdbRobustness, ADamagedPageIsAnErrorNeverARowOrValueLess) {
    TABULEX_NEEDS_FIXTURES();
    // Each data page (rows and long values alike) in turn is overwritten with 0xFF bytes:
    // every table then reads exactly as before, or reports the damage.
    TTempDir dir;
    int damagedTables = 0;
    for (const char* name :
         {"V1997/test.mdb", "V2007/test.accdb", "V2016/longtext.accdb", "V2010/complex.accdb"}) {
        const std::string original = test::ReadBytes(Fixture(name));
        const auto before = test::DumpUserTables(TMdbFile::Open(Fixture(name).string(), {}));
        const std::size_t pageSize = original[0x14] == 0 ? 2048 : 4096;
        for (std::size_t page = 1; page * pageSize < original.size(); ++page) {
            if (original[page * pageSize] != 0x01)
                continue;
            std::string bytes = original;
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page * pageSize), pageSize,
                        '\xFF');
            const auto path = dir / "damaged.mdb";
            test::WriteBytes(path, bytes);
            SCOPED_TRACE(std::string(name) + " page " + std::to_string(page));
            std::map<std::string, std::string> after;
            try {
                after = test::DumpUserTables(TMdbFile::Open(path.string(), {}));
            } catch (const EDbError&) {
                continue; // the page held the catalog: the file does not open at all
            }
            for (const auto& [table, text] : before) {
                SCOPED_TRACE(table);
                if (test::IsDamagedTable(after[table])) {
                    ++damagedTables;
                    EXPECT_NE(after[table].find("is damaged"), std::string::npos) << after[table];
                    continue;
                }
                EXPECT_EQ(after[table], text);
            }
        }
    }
    EXPECT_GT(damagedTables, 0);
}

TEST(MdbRobustness, ADamagedPageThatStillLooksLikeAPageFailsItsTableNamingThePage) {
    TABULEX_NEEDS_FIXTURES();
    // Damage the page-damage fuzz target found in V2010/complex.accdb: each once read without
    // an error, with values or rows missing.
    struct TCase {
        std::size_t Page;
        char Fill;
        std::string Table;
        std::string Message;
    };
    const std::string attachments = "f_63A2725FD5F0424B858BA73DA673639B_Data";
    const TCase cases[] = {
        // the values of a multi-value column of Table1: the column read as empty
        {43, '\x0A', "Table1", "page 43"},
        {43, '\x0A', "Table1", "of table \"Table1\""},
        // the map of the pages of the attachments' hidden table: the table read as empty
        {54, '\0', attachments, "page 54: the map of its pages"},
        // a long-value page of an attachment turned into rows of 0x01 bytes: a file of them
        {55, '\x01', attachments, "page 55"},
    };
    TTempDir dir;
    const std::string original = test::ReadBytes(Fixture("V2010/complex.accdb"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Page) + " " + c.Table);
        std::string bytes = original;
        ASSERT_EQ(bytes[c.Page * 4096], '\x01');
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(c.Page * 4096), 4096, c.Fill);
        test::WriteBytes(dir / "damaged.accdb", bytes);
        const std::string dump =
            test::DumpUserTables(TMdbFile::Open((dir / "damaged.accdb").string(), {})).at(c.Table);
        EXPECT_TRUE(test::IsDamagedTable(dump)) << dump;
        EXPECT_NE(dump.find(c.Message), std::string::npos) << dump;
    }
}

TEST(MdbRobustness, LibraryOutputNeverReachesStandardOutput) {
    TTempDir dir;
    const std::string bytes = test::ReadBytes(Fixture("V2003/numeric.mdb"));
    test::WriteBytes(dir / "cut.mdb", bytes.substr(0, bytes.size() / 3));
    const std::string captured = (dir / "stdout.txt").string();
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1);
    const int savedErr = ::dup(2);
    const int sink = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(sink, 1);
    ::dup2(sink, 2);
    ReadEverything((dir / "cut.mdb").string());
    ReadEverything((dir / "cut.mdb").string() + "-missing");
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(sink);
    EXPECT_EQ(test::ReadBytes(captured), "");
}

} // namespace
} // namespace tabulex
