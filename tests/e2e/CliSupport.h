#pragma once

#include "support/TestSupport.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tabulex::test {

//! What a run of the built program left behind.
struct TCliResult {
    int ExitCode = -1;
    std::string Stderr;
};

//! Runs the tabulex executable as a user would, with no display to reach.
inline TCliResult RunTabulex(const std::vector<std::string>& arguments,
                             const std::filesystem::path& workDir) {
    std::string command = "cd " + ShellQuote(workDir.string()) +
                          " && env -u DISPLAY -u WAYLAND_DISPLAY " + ShellQuote(TABULEX_BINARY);
    for (const std::string& argument : arguments)
        command += " " + ShellQuote(argument);
    std::string errFile = (workDir / "stderr.txt").string();
    command += " 2>" + ShellQuote(errFile) + " </dev/null";
    int status = std::system(command.c_str());
    TCliResult result;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Stderr = ReadBytes(errFile);
    return result;
}

//! The log lines without their time stamps.
inline std::vector<std::string> LogLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::string text = ReadBytes(file);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        std::size_t close = line.find("] ");
        lines.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return lines;
}

} // namespace tabulex::test
