/*
 * Tests the logger. A TLogger passes each line, prefixed with its level, to every attached
 * appender whose minimum level admits it. Named loggers come from a process-wide registry that
 * matches names without letter case. TMemoryLogAppender stamps lines and trims them in memory, and
 * TFileLogAppender writes stamped lines to a file. Tests that take a logger from GetLogger share
 * it with the whole process, so TAttached detaches their appenders before the appenders go away.
 */
#include "log/Log.h"

#include "log/LogFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>

namespace tabulex {
namespace {

using test::ReadBytes;
using test::TTempDir;

// Regex for the appenders' time stamp: year, month, day, hour, minute, second and three-digit
// milliseconds, 23 characters in all.
const char* const kStamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3})";

// Lines received, without the memory appender's time stamp.
class TRecorder : public TLogAppender {
public:
    // MinLevel is the inherited threshold: the logger hands this appender only lines at this level
    // or above.
    explicit TRecorder(TLogLevel minLevel) { MinLevel = minLevel; }
    // Keeps the line exactly as the logger passes it, "[level]\ttext", with no time stamp.
    void Append(const std::string& line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};

// Detaches the appenders from a process-wide logger when the test ends.
struct TAttached {
    // Held by reference, so the logger must outlive this guard.
    TLogger& Logger;
    std::vector<TLogAppender*> Appenders;
    // Runs before the stack appenders declared earlier are destroyed, so the shared logger keeps
    // no pointer to a dead appender.
    ~TAttached() {
        for (TLogAppender* a : Appenders)
            Logger.RemoveAppender(a);
    }
};

TEST(LogTest, AppendersGetTheLevelsFromTheirMinimumWithPrefixes) {
    TLogger logger("test");
    TRecorder all(TLogLevel::Debug), errors(TLogLevel::Error);
    logger.AddAppender(&all);
    logger.AddAppender(&errors);
    logger.Debug("d");
    logger.Info("i");
    logger.Warn("w");
    logger.Error("e");
    logger.Fatal("f");
    // A level outside the enum is labelled [debug], yet it still passes the Error minimum of
    // errors, as the expectations below show.
    logger.Log(static_cast<TLogLevel>(7), "odd");
    EXPECT_EQ(all.Lines, (std::vector<std::string>{"[debug]\td", "[info]\ti", "[warn]\tw",
                                                   "[error]\te", "[fatal]\tf", "[debug]\todd"}));
    EXPECT_EQ(errors.Lines, (std::vector<std::string>{"[error]\te", "[fatal]\tf", "[debug]\todd"}));
    // IsEnabled is true while any attached appender admits the level. Once all is removed, only
    // errors (minimum Error) is left, so Warn is off and Error is on.
    EXPECT_TRUE(logger.IsEnabled(TLogLevel::Debug));
    logger.RemoveAppender(&all);
    EXPECT_FALSE(logger.IsEnabled(TLogLevel::Warn));
    EXPECT_TRUE(logger.IsEnabled(TLogLevel::Error));
}

TEST(LogTest, LoggersAreFoundByNameWithoutLetterCase) {
    // A second lookup with any letter case, through GetLogger or TLog::GetLogger, must return this
    // same object.
    TLogger& cmdline = GetLogger("cmdline");
    EXPECT_EQ(&GetLogger("CMDLINE"), &cmdline);
    EXPECT_EQ(&TLog::GetLogger("CmdLine"), &cmdline);
    // With no name, both lookups give the logger named "global".
    EXPECT_EQ(&TLog::GetLogger(), &GetLogger("global"));
    EXPECT_EQ(&GetLogger(), &GetLogger("GLOBAL"));
    EXPECT_NE(&GetLogger("other"), &cmdline);
    EXPECT_EQ(GetLogger("Global").Name(), "Global");
}

TEST(LogTest, LoggerWithoutAppendersIsDisabled) {
    TLogger& quiet = GetLogger("LogTest.quiet");
    // With no appender attached, even Fatal is disabled, and logging is a harmless no-op.
    EXPECT_FALSE(quiet.IsEnabled(TLogLevel::Fatal));
    quiet.Debug("nobody hears this");
}

// The limit is 1024 characters, but the text is trimmed only at thousand-line points. After 1000
// entries of 126 characters the text is still about 126,000 characters. After the 1001st entry it
// is exactly 1024.
TEST(LogTest, MemoryAppenderKeepsTheLastCharactersAfterEveryThousandLines) {
    TMemoryLogAppender memory(1024);
    std::vector<std::string> texts;
    for (int i = 1; i <= 1001; ++i) {
        std::string text = std::to_string(i);
        text.insert(0, 100 - text.size(), 'x');
        texts.push_back(text);
        memory.Append(text);
        if (i == 1000) {
            EXPECT_GT(memory.Text().size(), 100000u);
        } // not checked before the thousandth
    }
    // Each kept entry is 23 characters of time, a tab, 100 characters and CR LF: 126.
    // The last 1,018 characters are the last 8 entries and the end of the one before.
    std::string text = memory.Text();
    ASSERT_EQ(text.size(), 1024u);
    // 1024 = 6 dots + the last 10 characters of entry 993 ("xxxxx993\r\n") + 8 × 126 for entries
    // 994 to 1001.
    EXPECT_EQ(text.substr(0, 16), "......xxxxx993\r\n");
    std::string expected;
    for (int i = 994; i <= 1001; ++i)
        expected += std::string(kStamp) + "\t" + texts[i - 1] + "\r\n";
    EXPECT_TRUE(std::regex_match(text.substr(16), std::regex(expected)));
    // The line counter is back at zero after the trim.
    EXPECT_EQ(memory.AddCount, 0);
    // Nine lines: the cut remainder of entry 993 and the eight whole entries.
    EXPECT_EQ(memory.Lines().size(), 9u);
    memory.ClearLines();
    EXPECT_EQ(memory.Text(), "");
    EXPECT_FALSE(memory.HasLines());
}

TEST(LogTest, MemoryAppenderWithoutLimitKeepsEverything) {
    TMemoryLogAppender memory;
    // Declared after memory, so it is destroyed first and detaches memory before memory itself
    // goes away.
    TAttached attached{GetLogger("LogTest.memory"), {&memory}};
    attached.Logger.AddAppender(&memory);
    // 2500 lines pass more than one thousand-line point, and without a limit nothing is dropped.
    for (int i = 0; i < 2500; ++i)
        attached.Logger.Info("line");
    EXPECT_EQ(memory.Lines().size(), 2500u);
    // A memory entry is the stamp, a tab, then the logger's "[info]\tline".
    EXPECT_TRUE(std::regex_match(memory.Lines()[0],
                                 std::regex(std::string(kStamp) + "\t\\[info\\]\tline")));
}

TEST(LogTest, FileAppenderWritesTimeStampedLines) {
    TTempDir dir;
    // Minimum Info, so the Debug line below never reaches the file.
    TFileLogAppender file((dir / "cmd.log").string(), TLogLevel::Info);
    TLogger logger("file");
    logger.AddAppender(&file);
    logger.Debug("not written");
    logger.Info("Caf\xC3\xA9 started");
    logger.Error("failed");
    // File lines are "[stamp] [level]\ttext" ending in CR LF, and the UTF-8 text is written byte
    // for byte.
    std::string expected = "\\[" + std::string(kStamp) + "\\] \\[info\\]\tCaf\xC3\xA9 started\r\n" +
                           "\\[" + kStamp + "\\] \\[error\\]\tfailed\r\n";
    EXPECT_TRUE(std::regex_match(ReadBytes(dir / "cmd.log"), std::regex(expected)))
        << ReadBytes(dir / "cmd.log");

    // With no file name, Append does nothing and does not throw.
    TFileLogAppender none;
    none.Append("nothing happens without a file name");
}

TEST(LogTest, FileAppenderIntoAMissingFolderRaisesAnIoErrorAfterTheOthersGotTheLine) {
    TTempDir dir;
    TRecorder first(TLogLevel::Debug), last(TLogLevel::Debug);
    // The folder does not exist, so writing fails with ENOENT.
    TFileLogAppender file((dir / "missing/x.log").string());
    TLogger logger("broken");
    logger.AddAppender(&first);
    logger.AddAppender(&file);
    logger.AddAppender(&last);
    try {
        // The logger hands the line to all three appenders and only then lets the error out, as
        // the counts at the end check.
        logger.Error("boom");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // The message carries the errno value, which for ENOENT is 2.
        EXPECT_EQ(std::string(e.what()), "I/O error 2");
        EXPECT_EQ(e.ErrorCode(), ENOENT);
    }
    EXPECT_EQ(first.Lines.size(), 1u);
    EXPECT_EQ(last.Lines.size(), 1u);
}

} // namespace
} // namespace tabulex
