#include "schedule/Crontab.h"

#include "platform/Process.h"
#include "platform/SettingsStore.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tabulex {

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

//! The message for a command that did not start or did not succeed.
[[noreturn]] void Fail(const std::string& command, const TProcessResult& result, const char* what) {
    if (result.StartError == ENOENT)
        throw std::runtime_error("The crontab command \"" + command +
                                 "\" is not installed, so no task can be scheduled. Install "
                                 "cron (Debian package \"cron\") or set CrontabCommand.");
    if (result.StartError != 0)
        throw std::runtime_error("The crontab command \"" + command +
                                 "\" cannot be started: " + std::strerror(result.StartError));
    const std::string reason = Trimmed(result.Err);
    throw std::runtime_error(
        std::string("The crontab command refused ") + what + ": " +
        (reason.empty() ? "exit code " + std::to_string(result.ExitCode) : reason));
}

} // namespace

TCrontab::TCrontab(std::string command)
    : FCommand(command.empty() ? std::string("crontab") : std::move(command)) {}

std::string TCrontab::CommandSetting() {
    const std::string key = std::string(kAppKeyPath) + "\\Schedule";
    return TSettingsStore::Instance().ReadString(key, "CrontabCommand");
}

std::string TCrontab::Read() const {
    TProcessResult result = RunProcess({FCommand, "-l"});
    if (result.StartError == 0 && result.ExitCode == 0)
        return result.Out;
    // A user who never had a crontab gets this instead of an empty one.
    if (result.StartError == 0 && result.Err.find("no crontab for") != std::string::npos)
        return {};
    Fail(FCommand, result, "to list the tasks");
}

void TCrontab::Write(const std::string& text) const {
    TProcessResult result = RunProcess({FCommand, "-"}, text);
    if (result.StartError != 0 || result.ExitCode != 0)
        Fail(FCommand, result, "the changed task list");
}

std::vector<TScheduledTask> TTaskScheduler::List() const {
    return TTaskTable(FCrontab.Read()).Tasks();
}

void TTaskScheduler::Add(const TScheduledTask& task) {
    TTaskTable table(FCrontab.Read());
    table.Add(task);
    FCrontab.Write(table.Text());
}

void TTaskScheduler::Change(const std::string& name, const TScheduledTask& task) {
    TTaskTable table(FCrontab.Read());
    table.Change(name, task);
    FCrontab.Write(table.Text());
}

void TTaskScheduler::Remove(const std::string& name) {
    TTaskTable table(FCrontab.Read());
    table.Remove(name);
    FCrontab.Write(table.Text());
}

void TTaskScheduler::RunNow(const std::string& name) const {
    for (const TScheduledTask& task : List())
        if (task.Name == name) {
            StartDetached({"/bin/sh", "-c", CronShellCommand(task.Command)});
            return;
        }
    throw std::runtime_error("The task \"" + name + "\" is not in the crontab any more.");
}

} // namespace tabulex
