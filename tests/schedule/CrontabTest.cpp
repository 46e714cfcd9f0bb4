/*
 * Tests for crontab scheduling. TTaskSchedule converts between its four kinds and five cron
 * fields, and TaskLine and ParseTaskLine write and read one tagged line. TTaskTable edits a whole
 * crontab text while keeping foreign lines, and TTaskScheduler over a TCrontab reads and writes
 * through FakeCrontab in a temp dir. A task is recognised by the "#tabulex-task" tag followed by
 * its name. Invalid values and names raise exceptions whose what() text is compared exactly or by
 * substring.
 */
#include "schedule/Crontab.h"

#include "support/FakeCrontab.h"

#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace tabulex::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using TKind = TTaskSchedule::TKind;

// One day value fills both WeekDay and MonthDay, and only the one the kind uses matters; every
// matters only for Minutes.
TTaskSchedule Schedule(TKind kind, int hour, int minute, int day = 1, int every = 15) {
    TTaskSchedule s;
    s.Kind = kind;
    s.Hour = hour;
    s.Minute = minute;
    s.WeekDay = day;
    s.MonthDay = day;
    s.EveryMinutes = every;
    return s;
}

// Each field string parses back and regenerates the same fields; weekday 0 reads as Sunday and 1
// as Monday.
TEST(TaskSchedule, EachKindBecomesCronFieldsAndReadsBack) {
    struct TCase {
        TTaskSchedule Schedule;
        const char* Fields;
        const char* Text;
    } cases[] = {
        {Schedule(TKind::Daily, 2, 30), "30 2 * * *", "Daily at 02:30"},
        {Schedule(TKind::Weekly, 23, 5, 0), "5 23 * * 0", "Weekly on Sunday at 23:05"},
        {Schedule(TKind::Monthly, 0, 0, 31), "0 0 31 * *", "Monthly on day 31 at 00:00"},
        {Schedule(TKind::Minutes, 0, 0, 1, 5), "*/5 * * * *", "Every 5 minutes"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Schedule.CronFields(), c.Fields);
        EXPECT_EQ(c.Schedule.Describe(), c.Text);
        const auto back = TTaskSchedule::FromCronFields(c.Fields);
        ASSERT_TRUE(back) << c.Fields;
        EXPECT_EQ(back->CronFields(), c.Fields);
    }
    // These are refused: an @ shortcut, a month field, minute 61, a step of 0, both day of month
    // and weekday, a range, and only four fields.
    for (const char* other : {"@daily", "0 2 * 1 *", "61 2 * * *", "*/0 * * * *", "0 2 1 * 1",
                              "0-5 2 * * *", "0 2 * *"})
        EXPECT_FALSE(TTaskSchedule::FromCronFields(other)) << other;
}

// The path is single-quoted with ' written as '\'', which keeps $HOME and backticks unexpanded,
// and every % in both path and name becomes \% because cron turns a bare % into a line break.
TEST(TaskTable, ATasksLineIsTaggedAndItsPathCannotChangeTheCommand) {
    TScheduledTask task;
    task.Name = "Nightly 100%";
    task.Program = "/data/it's 50% $HOME `id`.sh";
    task.Schedule = Schedule(TKind::Daily, 2, 30);
    const std::string line = TaskLine(task);
    EXPECT_EQ(line, "30 2 * * * '/data/it'\\''s 50\\% $HOME `id`.sh' #tabulex-task Nightly 100\\%");
    const auto back = ParseTaskLine(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, task.Name);
    EXPECT_EQ(back->Program, task.Program);
    EXPECT_EQ(back->Schedule.Describe(), "Daily at 02:30");
    // CronShellCommand removes the \% escaping from the stored Command, giving the text the shell
    // receives.
    EXPECT_EQ(CronShellCommand(back->Command), "'/data/it'\\''s 50% $HOME `id`.sh'");
}

// The braces fill TScheduledTask as name, program, schedule and two more strings; hour 24 and a
// step of 60 are out of range, and a CR or LF in the name or path would split the line.
TEST(TaskTable, ValuesThatCannotBeALineAreRefusedWithTheReason) {
    const std::pair<TScheduledTask, const char*> cases[] = {
        {{"", "/a.sh", {}, "", ""}, "Please enter the task name."},
        {{"n", "", {}, "", ""}, "Please choose the batch file the task runs."},
        {{"n", "/a\nb.sh", {}, "", ""},
         "A crontab line cannot hold a line break: the file /a\nb.sh has one."},
        {{"a\rb", "/a.sh", {}, "", ""},
         "A crontab line cannot hold a line break: the task name has one."},
        {{"n", "/a.sh", Schedule(TKind::Daily, 24, 0), "", ""},
         "The time 24:00 is not a time of day."},
        {{"n", "/a.sh", Schedule(TKind::Minutes, 0, 0, 1, 60), "", ""},
         "The minutes between runs must be 1 to 59."},
    };
    for (const auto& [task, message] : cases) {
        try {
            TaskLine(task);
            // This line is reached only if TaskLine did not throw.
            ADD_FAILURE() << message;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// A commented-out line, a tag inside a variable's value and a longer tag word are not tasks;
// leading blanks are skipped and the trailing CR is dropped from the name.
TEST(TaskTable, OnlyTaggedEntriesAreTasks) {
    const TTaskTable table("# 0 2 * * * /a.sh #tabulex-task commented\n"
                           "MAILTO=\"x #tabulex-task y\"\n"
                           "0 2 * * * /b.sh #tabulex-task-other z\n"
                           "  15 3 * * * '/c.sh' #tabulex-task Mine\r\n");
    const auto tasks = table.Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Name, "Mine");
    EXPECT_EQ(tasks[0].Program, "/c.sh");
    EXPECT_EQ(tasks[0].Fields, "15 3 * * *");
}

// Text() is the input unchanged until an edit; Add first supplies the missing line break, and
// Remove keeps that break when it takes the task line away.
TEST(TaskTable, ALastLineWithoutItsLineBreakKeepsItsBytesAndGetsOneWhenATaskFollows) {
    TTaskTable table("MAILTO=me\n0 1 * * * backup");
    EXPECT_EQ(table.Text(), "MAILTO=me\n0 1 * * * backup");
    table.Add({"t", "/t.sh", Schedule(TKind::Daily, 1, 2), "", ""});
    EXPECT_EQ(table.Text(), "MAILTO=me\n0 1 * * * backup\n2 1 * * * '/t.sh' #tabulex-task t\n");
    table.Remove("t");
    EXPECT_EQ(table.Text(), "MAILTO=me\n0 1 * * * backup\n");
}

// FakeCrontab keeps the table in crontab.txt in Dir, which File() names.
class Crontab : public ::testing::Test {
protected:
    fs::path File() const { return Dir / "crontab.txt"; }
    TTempDir Dir;
    TTaskScheduler Scheduler{TCrontab(FakeCrontab(Dir))};
};

// The foreign text mixes CRLF, a blank line, a tag without a name, a commented task and a tab-led
// @reboot; added tasks go after it, in file order, and every foreign byte stays.
TEST_F(Crontab, TasksRoundTripWhileForeignLinesKeepEveryByte) {
    const std::string foreign = "# m h dom mon dow command\r\nSHELL=/bin/sh\n\n"
                                "*/5 * * * * date +\\%s >> '/tmp/it'\\''s' # mine #tabulex-task\n"
                                "# 0 2 * * * /x.sh #tabulex-task Old\n\t@reboot /usr/bin/true\n";
    WriteBytes(File(), foreign);
    const fs::path folder = Dir / "it's 100% $HOME";
    fs::create_directories(folder);
    const fs::path marker = Dir / "ran.txt";
    const fs::path script = folder / "run `me`.sh";
    WriteBytes(script, "#!/bin/sh\necho ran > " + ShellQuote(marker.string()) + "\n");
    fs::permissions(script, fs::perms::owner_all);

    Scheduler.Add({"Nightly", script.string(), Schedule(TKind::Daily, 2, 30), "", ""});
    Scheduler.Add({"Often", "/opt/b.sh", Schedule(TKind::Minutes, 0, 0, 1, 10), "", ""});
    EXPECT_EQ(ReadBytes(File()).substr(0, foreign.size()), foreign);
    auto tasks = Scheduler.List();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].Name, "Nightly");
    EXPECT_EQ(tasks[0].Program, script.string());
    EXPECT_EQ(tasks[1].Schedule.Describe(), "Every 10 minutes");

    // Change renames and reschedules a task while keeping its place as the first task.
    Scheduler.Change("Nightly",
                     {"Weekly", script.string(), Schedule(TKind::Weekly, 3, 0, 1), "", ""});
    tasks = Scheduler.List();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].Name, "Weekly");
    EXPECT_EQ(tasks[0].Schedule.Describe(), "Weekly on Monday at 03:00");

    // RunNow returns before the script finishes, so the marker is polled for up to 200 × 50 ms =
    // 10 s.
    Scheduler.RunNow("Weekly");
    for (int i = 0; i < 200 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadBytes(marker), "ran\n");

    Scheduler.Remove("Often");
    Scheduler.Remove("Weekly");
    // Removing both tasks restores the original bytes, so Add leaves nothing else behind.
    EXPECT_EQ(ReadBytes(File()), foreign);
    EXPECT_TRUE(Scheduler.List().empty());
}

// A missing crontab lists no tasks, and the first Add writes just the one line with its trailing
// line break.
TEST_F(Crontab, AUserWithoutACrontabHasNoTasksAndGetsOneOnTheFirstAdd) {
    EXPECT_TRUE(Scheduler.List().empty());
    Scheduler.Add({"First", "/a.sh", Schedule(TKind::Monthly, 6, 0, 15), "", ""});
    EXPECT_EQ(ReadBytes(File()), "0 6 15 * * '/a.sh' #tabulex-task First\n");
}

// Each failing call must throw before writing, so the file still matches the text read before the
// calls.
TEST_F(Crontab, ANameInUseOrGoneIsReportedAndNothingIsWritten) {
    Scheduler.Add({"A", "/a.sh", {}, "", ""});
    Scheduler.Add({"B", "/b.sh", {}, "", ""});
    const std::string before = ReadBytes(File());
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] {
             Scheduler.Add({"A", "/c.sh", {}, "", ""});
         },
         "A task named \"A\" exists already."},
        {[&] {
             // Renaming A to B collides with the existing B.
             Scheduler.Change("A", {"B", "/c.sh", {}, "", ""});
         },
         "A task named \"B\" exists already."},
        {[&] { Scheduler.Remove("C"); }, "The task \"C\" is not in the crontab any more."},
        {[&] { Scheduler.RunNow("C"); }, "The task \"C\" is not in the crontab any more."},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            ADD_FAILURE() << message;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_EQ(ReadBytes(File()), before);
}

// A missing command and a command that exits nonzero are both reported, the latter with its
// stderr; the messages are checked as substrings.
TEST(CrontabCommand, AMissingOrRefusingCommandGivesAClearMessage) {
    TTempDir dir;
    const fs::path refusing = dir / "refusing-crontab";
    WriteBytes(refusing, "#!/bin/sh\necho 'You (tester) are not allowed to use this program "
                         "(crontab)' >&2\nexit 1\n");
    fs::permissions(refusing, fs::perms::owner_all);
    const std::pair<std::string, const char*> cases[] = {
        {(dir / "no-such-crontab").string(), "is not installed, so no task can be scheduled."},
        {refusing.string(), "The crontab command refused to list the tasks: You (tester) are "
                            "not allowed to use this program (crontab)"},
    };
    for (const auto& [command, message] : cases) {
        try {
            TCrontab(command).Read();
            ADD_FAILURE() << command;
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
    }
}

} // namespace
} // namespace tabulex::test
