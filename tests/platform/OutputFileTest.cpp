/*
 * Tests TOutputFile. It writes to a dot-prefixed ".name.<id>.part" file beside the target and, on
 * Commit, renames it over the target. A replaced target keeps its mode, and its old content stays
 * as ".bak". A signal removes the part file and the process still ends with that signal. Part
 * files of the same target left by processes that are gone are swept on Open. ClaimName hands out
 * numbered names, write failures raise EOutputWriteError, and names containing a NUL are refused.
 * EscapeControls is tested here too.
 */
#include "platform/OutputFile.h"

#include "platform/Strings.h"
#include "support/TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulex {
namespace {

using test::ReadBytes;
using test::TTempDir;

// Names of the ".part" files directly inside the folder.
std::vector<std::string> PartFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".part")
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(OutputFile, ASignalRemovesTheTemporaryFileAndEndsWithTheSignal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TTempDir dir;
        EXPECT_EQ(test::SignalEnding([&] {
                      TOutputFile file;
                      file.Open(dir / "out.csv");
                      // Writes more than FlushSize bytes before the signal arrives.
                      file.Write(std::string(TOutputFile::FlushSize * 2, 'x'));
                      ::raise(signal);
                  }),
                  signal);
        // Neither the part file nor the target is left behind.
        EXPECT_TRUE(PartFiles(dir.Path()).empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
    }
}

TEST(OutputFile, StaleTemporaryFilesOfTheTargetAreRemoved) {
    TTempDir dir;
    // Ids begin with the writer's process id: 7ffffff0 runs nowhere, this process does.
    char own[32];
    // The id begins with this process's pid as 8 hex digits, so this part file belongs to a live
    // writer and must stay.
    std::snprintf(own, sizeof own, ".out.csv.%08xbeef.part", static_cast<unsigned>(::getpid()));
    // One stale part file is for this target and one for another. Only the first is swept.
    for (const char* name : {".out.csv.7ffffff0abcd.part", ".other.csv.7ffffff0abcd.part"})
        test::WriteBytes(dir / name, "stale");
    test::WriteBytes(dir / own, "live");
    TOutputFile file;
    file.Open(dir / "out.csv");
    file.Write("new");
    file.Commit();
    EXPECT_FALSE(std::filesystem::exists(dir / ".out.csv.7ffffff0abcd.part"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".other.csv.7ffffff0abcd.part"));
    EXPECT_TRUE(std::filesystem::exists(dir / own));
    EXPECT_EQ(ReadBytes(dir / "out.csv"), "new");
}

TEST(OutputFile, ANewFileGetsTheUmaskModeAndAReplacedFileKeepsItsMode) {
    TTempDir dir;
    // With umask 022, a new file gets 0666 & ~022 = 0644.
    const mode_t old = ::umask(022);
    TOutputFile fresh;
    fresh.Open(dir / "new.csv");
    fresh.Commit();
    test::WriteBytes(dir / "kept.csv", "old");
    ::chmod((dir / "kept.csv").c_str(), 0640);
    TOutputFile replaced;
    replaced.Open(dir / "kept.csv");
    replaced.Write("new");
    replaced.Commit();
    ::umask(old);
    struct stat info {};
    ::stat((dir / "new.csv").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ::stat((dir / "kept.csv").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The replaced content stays in a ".bak" file beside the target.
    EXPECT_EQ(ReadBytes(dir / "kept.csv.bak"), "old");
}

TEST(OutputFile, AClaimedNameGetsTheNextFreeNumber) {
    // Claimed names are remembered for the whole process, so the list is cleared before and after.
    TOutputFile::ForgetClaimedNames();
    EXPECT_EQ(TOutputFile::ClaimName("out/Data_1.csv"), "out/Data_1.csv");
    // A repeated name gets "_2" before its extension, then "_3", and so on.
    EXPECT_EQ(TOutputFile::ClaimName("out/Data_1.csv"), "out/Data_1_2.csv");
    // "./" names the same file and counts as a repeat, but the result keeps the caller's spelling.
    EXPECT_EQ(TOutputFile::ClaimName("out/./Data_1.csv"), "out/./Data_1_3.csv");
    // Claiming a generated name adds its own suffix: Data_1_2 becomes Data_1_2_2.
    EXPECT_EQ(TOutputFile::ClaimName("out/Data_1_2.csv"), "out/Data_1_2_2.csv");
    TOutputFile::ForgetClaimedNames();
    EXPECT_EQ(TOutputFile::ClaimName("out/Data_1.csv"), "out/Data_1.csv");
    TOutputFile::ForgetClaimedNames();
}

TEST(OutputFile, AWriteErrorIsAnOutputWriteError) {
    TOutputFile file;
    file.Open("/dev/full");
    // A device is written in place, with no part file.
    EXPECT_TRUE(file.InPlace());
    // /dev/full refuses writes (ENOSPC), and writing FlushSize bytes makes that failure surface.
    EXPECT_THROW(file.Write(std::string(TOutputFile::FlushSize, 'x')), EOutputWriteError);
}

TEST(OutputFile, ANameWithANulIsRefused) {
    TTempDir dir;
    TOutputFile file;
    try {
        // The length constructor keeps the NUL inside the name.
        file.Open(dir / std::string("x\0y.csv", 7));
        FAIL() << "opened";
    } catch (const std::runtime_error& error) {
        // The message shows the name with the NUL escaped as \x00.
        EXPECT_NE(std::string(error.what()).find("x\\x00y.csv"), std::string::npos) << error.what();
    }
    // Nothing was created under the name cut at the NUL.
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST(Strings, EscapeControlsShowsControlCharacters) {
    // Control characters and DEL become upper-case \xHH, while tab, CR and LF stay as they are by
    // default.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a\x1b[31mred", "a\\x1B[31mred"},
        {std::string("x\0y", 3), "x\\x00y"},
        {"tab\there\r\n", "tab\there\r\n"},
        {"del\x7f", "del\\x7F"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(EscapeControls(text), escaped);
    // With false, tab and LF are escaped too.
    EXPECT_EQ(EscapeControls("a\tb\n", false), "a\\x09b\\x0A");
}

} // namespace
} // namespace tabulex
