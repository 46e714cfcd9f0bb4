#pragma once

#include "schedule/TaskTable.h"

#include <string>
#include <vector>

namespace tabulex {

//! The crontab command ("crontab -l", "crontab -"). The command is a setting, so that tests
//! can point it at a stand-in over a scratch file.
class TCrontab {
public:
    explicit TCrontab(std::string command = CommandSetting());
    //! The user's crontab; "" when there is none. Throws a message that says what failed.
    std::string Read() const;
    //! Installs the text as the user's crontab.
    void Write(const std::string& text) const;
    //! "CrontabCommand" under the program's "Schedule" key; "crontab" when empty.
    static std::string CommandSetting();

private:
    std::string FCommand;
};

//! Lists, adds, changes, runs and removes this program's tasks in the user's crontab.
class TTaskScheduler {
public:
    explicit TTaskScheduler(TCrontab crontab = TCrontab()) : FCrontab(std::move(crontab)) {}
    std::vector<TScheduledTask> List() const;
    void Add(const TScheduledTask& task);
    void Change(const std::string& name, const TScheduledTask& task);
    void Remove(const std::string& name);
    //! Starts the task's command now, as cron would, without waiting for it.
    void RunNow(const std::string& name) const;

private:
    TCrontab FCrontab;
};

} // namespace tabulex
