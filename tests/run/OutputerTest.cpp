#include "app/StartSettings.h"
#include "run/ConvertStatus.h"
#include "support/MemorySession.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

TEST(Outputer, DurationsStepsAndRemainingTime) {
    EXPECT_EQ(Duration(3725000), "01:02:05");
    EXPECT_EQ(Duration(59400), "00:00:59");
    struct Case {
        int Total, Step;
    };
    for (Case c : {Case{250, 3}, Case{99, 1}, Case{10000, 100}, Case{10001, 100}, Case{0, 1}})
        EXPECT_EQ(ProgressStep(c.Total), c.Step) << c.Total;
    EXPECT_DOUBLE_EQ(Remaining(25, 100, 1000), 3000);
    EXPECT_DOUBLE_EQ(Remaining(0, 100, 1000), 0);
}

TEST(Outputer, ReadBufferFollowsTheConfigurationKeys) {
    EXPECT_EQ(ReadBufferOf(200, 50), 200);
    EXPECT_EQ(ReadBufferOf(50, 500), 500);
    EXPECT_EQ(ReadBufferOf(0, 500), 50);
    EXPECT_EQ(ReadBufferOf(70000, 50), 50);
}

TEST(Outputer, LogOutputerWritesTheItemLinesAndTheTerminalShowsProgress) {
    TTempDir dir;
    TCapturingOutputer outputer;
    outputer.LogFileName = (dir / "run.log").string();
    std::FILE* terminal = std::tmpfile();
    outputer.Terminal = terminal;
    TConvertStatus status;
    outputer.SetStatus(&status);
    outputer.Attach();
    status.SourceText = "From Table: Orders";
    status.DestText = "To File: o.csv";
    status.TotalCount = 5;
    status.Start();
    status.ConvertedCount = 2;
    status.ErrorCount = 3;
    status.SetErrorText("bad row");
    status.SetStopMessage("Maxinum error count (2) exceeded. ");
    status.Finish();
    EXPECT_THAT(outputer.Lines,
                ::testing::ElementsAre("bad row", "Maxinum error count (2) exceeded. ",
                                       "From Table: Orders", "To File: o.csv",
                                       "2 records    Elapsed: 00:00:00.  3 rows can not convert."));
    std::rewind(terminal);
    char buffer[512] = {};
    std::string shown(buffer, std::fread(buffer, 1, sizeof buffer - 1, terminal));
    std::fclose(terminal);
    EXPECT_THAT(shown, ::testing::HasSubstr("2 / 5 rows"));
    EXPECT_THAT(shown, ::testing::HasSubstr("2 records    Elapsed: 00:00:00.  3 rows can not"));
    EXPECT_THAT(ReadBytes(dir / "run.log"), ::testing::HasSubstr("] From Table: Orders\r\n"));
}

} // namespace
} // namespace tabulex::test
