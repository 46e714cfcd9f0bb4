#include "log/LogFiles.h"

#include "platform/TestEnv.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace tabulex {
namespace {

using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

TEST(LogFilesTest, AppendLogLineAppendsStampedCrLfLines) {
    TTempDir dir;
    auto path = dir / "run.log";
    WriteBytes(path, "kept\r\n");
    AppendLogLine(path, "first");
    AppendLogLine(path.string(), "second");
    AppendLogLine("", "ignored without a file name");
    std::string stamp = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )";
    EXPECT_TRUE(std::regex_match(
        ReadBytes(path), std::regex("kept\r\n" + stamp + "first\r\n" + stamp + "second\r\n")))
        << ReadBytes(path);
    EXPECT_TRUE(
        std::regex_match(LogTimeStamp(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3})")));
}

TEST(LogFilesTest, LinesFromManyThreadsNeverInterleave) {
    TTempDir dir;
    auto path = dir / "threads.log";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&path, t] {
            for (int i = 0; i < 200; ++i)
                AppendLogLine(path, std::string(500, static_cast<char>('a' + t)));
        });
    for (auto& thread : threads)
        thread.join();
    std::string text = ReadBytes(path);
    std::regex line(R"(\[[^\]]+\] (a{500}|b{500}|c{500}|d{500})\r\n)");
    std::ptrdiff_t count =
        std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator());
    EXPECT_EQ(count, 800);
    EXPECT_EQ(text.size(), 800u * (1 + 23 + 2 + 500 + 2));
}

TEST(LogFilesTest, AppendLogLineRaisesIoErrorWithTheErrorNumber) {
    TTempDir dir;
    try {
        AppendLogLine(dir / "no/such/folder.log", "x");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "I/O error " + std::to_string(ENOENT));
        EXPECT_EQ(e.FileName(), dir / "no/such/folder.log");
    }
}

TEST(LogFilesTest, TestWriteCreatesMissingFilesAndLeavesExistingOnesAlone) {
    TTempDir dir;
    EXPECT_EQ(TestWrite(dir / "new.csv"), "");
    EXPECT_EQ(ReadBytes(dir / "new.csv"), "\r\n");
    WriteBytes(dir / "old.csv", "precious rows\r\n");
    EXPECT_EQ(TestWrite(dir / "old.csv"), "");
    EXPECT_EQ(ReadBytes(dir / "old.csv"), "precious rows\r\n");
    EXPECT_EQ(TestWrite(dir / "missing/x.csv"), "No such file or directory");
    EXPECT_NE(TestWrite(dir.Path()), "");
    if (::geteuid() != 0) {
        ::chmod((dir / "old.csv").c_str(), 0444);
        EXPECT_EQ(TestWrite(dir / "old.csv"), "Permission denied");
    }
}

TEST(LogFilesTest, ReadFileTextEndsEveryLineWithCrLf) {
    TTempDir dir;
    WriteBytes(dir / "a.txt", "one\ntwo\r\nthree\rfour");
    EXPECT_EQ(ReadFileText(dir / "a.txt"), "one\r\ntwo\r\nthree\r\nfour\r\n");
    WriteBytes(dir / "empty.txt", "");
    EXPECT_EQ(ReadFileText(dir / "empty.txt"), "");
    EXPECT_THROW(ReadFileText(dir / "none.txt"), std::runtime_error);
}

TEST(LogFilesTest, ProgramDataFolderIsCreatedUnderTheDataFolder) {
    TTempDir dir;
    test::TScopedEnv data("XDG_DATA_HOME", (dir / "share").string());
    std::string folder = ProgramDataFolder("Tabulex");
    EXPECT_EQ(folder, (dir / "share/Tabulex/").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ExceptionLogPath("tabulex"), (dir / "share/tabulex/exception.log").string());
    EXPECT_EQ(ApplicationDataFolder().string() + "/", ProgramDataFolder("Tabulex"));

    WriteBytes(dir / "file", "x");
    test::TScopedEnv blocked("XDG_DATA_HOME", (dir / "file").string());
    try {
        ProgramDataFolder("Tabulex");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create \"" + (dir / "file/Tabulex").string() + "\"");
    }
}

} // namespace
} // namespace tabulex
