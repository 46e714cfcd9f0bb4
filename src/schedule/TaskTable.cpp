#include "schedule/TaskTable.h"

#include "schedule/BatchFile.h"

#include <stdexcept>

namespace tabulex {

namespace {

//! Ends each of the program's lines; the shell reads it as a comment.
constexpr std::string_view kTag = " #tabulex-task ";

//! Cron reads a bare "%" as the end of the command: it must be written "\%".
std::string EscapePercent(std::string_view text) {
    std::string escaped;
    for (char c : text)
        escaped += c == '%' ? std::string("\\%") : std::string(1, c);
    return escaped;
}

std::string UnescapePercent(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
        plain += text[i];
    }
    return plain;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

//! The text of one shell word made of '...' parts and \' characters; nothing for any other.
std::optional<std::string> UnquoteWord(std::string_view word) {
    std::string text;
    for (std::size_t i = 0; i < word.size();) {
        if (word.compare(i, 2, "\\'") == 0) {
            text += '\'';
            i += 2;
            continue;
        }
        const std::size_t close = word[i] == '\'' ? word.find('\'', i + 1) : std::string::npos;
        if (close == std::string_view::npos)
            return std::nullopt;
        text += word.substr(i + 1, close - i - 1);
        i = close + 1;
    }
    return text;
}

//! The five time fields and the rest of a line.
std::pair<std::string, std::string_view> SplitFields(std::string_view line) {
    std::string fields;
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            return {};
        at = std::min(line.find_first_of(" \t", start), line.size());
        fields += (i ? " " : "") + std::string(line.substr(start, at - start));
    }
    return {fields, Trim(line.substr(at))};
}

} // namespace

std::string CronShellCommand(std::string_view command) {
    std::string text;
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '\\' && i + 1 < command.size() && command[i + 1] == '%') {
            text += command[++i];
            continue;
        }
        if (command[i] == '%')
            break;
        text += command[i];
    }
    return text;
}

std::string TaskLine(const TScheduledTask& task) {
    const std::string name(Trim(task.Name));
    if (name.empty())
        throw std::runtime_error("Please enter the task name.");
    if (task.Program.empty())
        throw std::runtime_error("Please choose the batch file the task runs.");
    if (HasLineBreak(name) || HasLineBreak(task.Program))
        throw std::runtime_error(
            "A crontab line cannot hold a line break: " +
            std::string(HasLineBreak(name) ? "the task name" : "the file " + task.Program) +
            " has one.");
    if (std::string error = task.Schedule.Validate(); !error.empty())
        throw std::runtime_error(error);
    return task.Schedule.CronFields() + " " + EscapePercent(ShellQuote(task.Program)) +
           std::string(kTag) + EscapePercent(name);
}

std::optional<TScheduledTask> ParseTaskLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::size_t tag = line.rfind(kTag);
    if (tag == std::string_view::npos || Trim(line).substr(0, 1) == "#")
        return std::nullopt;
    auto [fields, command] = SplitFields(line.substr(0, tag));
    if (fields.empty())
        return std::nullopt;
    TScheduledTask task;
    task.Name = UnescapePercent(Trim(line.substr(tag + kTag.size())));
    task.Fields = fields;
    task.Command = std::string(command);
    task.Program = UnquoteWord(CronShellCommand(command)).value_or(std::string());
    if (auto schedule = TTaskSchedule::FromCronFields(fields))
        task.Schedule = *schedule;
    return task;
}

TTaskTable::TTaskTable(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            FLines.push_back(text.substr(start));
            FFinalNewline = false;
            break;
        }
        FLines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<TScheduledTask> TTaskTable::Tasks() const {
    std::vector<TScheduledTask> tasks;
    for (const std::string& line : FLines)
        if (auto task = ParseTaskLine(line))
            tasks.push_back(std::move(*task));
    return tasks;
}

int TTaskTable::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < FLines.size(); ++i)
        if (auto task = ParseTaskLine(FLines[i]); task && task->Name == Trim(name))
            return static_cast<int>(i);
    return -1;
}

void TTaskTable::Add(const TScheduledTask& task) {
    std::string line = TaskLine(task);
    if (IndexOf(task.Name) >= 0)
        throw std::runtime_error("A task named \"" + std::string(Trim(task.Name)) +
                                 "\" exists already.");
    FLines.push_back(std::move(line));
    // Cron ignores a last line without its line break.
    FFinalNewline = true;
}

void TTaskTable::Change(const std::string& name, const TScheduledTask& task) {
    const int index = IndexOf(name);
    if (index < 0)
        throw std::runtime_error("The task \"" + name + "\" is not in the crontab any more.");
    std::string line = TaskLine(task);
    if (Trim(task.Name) != Trim(name) && IndexOf(task.Name) >= 0)
        throw std::runtime_error("A task named \"" + std::string(Trim(task.Name)) +
                                 "\" exists already.");
    FLines[static_cast<std::size_t>(index)] = std::move(line);
}

void TTaskTable::Remove(const std::string& name) {
    const int index = IndexOf(name);
    if (index < 0)
        throw std::runtime_error("The task \"" + name + "\" is not in the crontab any more.");
    FLines.erase(FLines.begin() + index);
}

std::string TTaskTable::Text() const {
    std::string text;
    for (std::size_t i = 0; i < FLines.size(); ++i)
        text += (i ? "\n" : "") + FLines[i];
    if (!FLines.empty() && FFinalNewline)
        text += '\n';
    return text;
}

} // namespace tabulex
