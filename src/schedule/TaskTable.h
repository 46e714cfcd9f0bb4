#pragma once

#include "schedule/TaskSchedule.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! One of this program's lines in the crontab.
struct TScheduledTask {
    //! Unique among the program's tasks; it tags the line.
    std::string Name;
    //! The script the task runs (a batch file).
    std::string Program;
    TTaskSchedule Schedule;
    //! The time fields as the line holds them (shown when they are of another form).
    std::string Fields;
    //! The command as the line holds it.
    std::string Command;
};

//! The crontab's text as lines; changes touch only lines tagged as this program's tasks, so
//! that every other line keeps its bytes.
class TTaskTable {
public:
    explicit TTaskTable(const std::string& text);
    std::vector<TScheduledTask> Tasks() const;
    //! Throws the reason when the task cannot be written (a name in use, a line break).
    void Add(const TScheduledTask& task);
    void Change(const std::string& name, const TScheduledTask& task);
    void Remove(const std::string& name);
    std::string Text() const;

private:
    int IndexOf(const std::string& name) const;

    std::vector<std::string> FLines;
    bool FFinalNewline = true;
};

//! The crontab line of a task; throws the reason when it cannot be one.
std::string TaskLine(const TScheduledTask& task);
//! The task a crontab line holds, when the line is one of this program's.
std::optional<TScheduledTask> ParseTaskLine(std::string_view line);
//! The command cron hands to the shell: "\%" read as "%", an unescaped "%" ending it.
std::string CronShellCommand(std::string_view command);

} // namespace tabulex
