#pragma once

#include <string>
#include <vector>

namespace tabulex {

//! How a child program ended and what it printed.
struct TProcessResult {
    //! The system error number when the program could not be started (ENOENT: not found).
    int StartError = 0;
    //! The exit status; -1 when it was ended by a signal or never started.
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

//! Runs a program with its arguments (no shell: the arguments reach it as they are; a name
//! without "/" is looked up on PATH), feeds it input on stdin and waits for its end.
TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {});

//! Starts a program with its arguments in a session of its own and returns at once; the
//! program's output goes nowhere and it outlives this process. Throws the system's reason
//! when it cannot be started.
void StartDetached(const std::vector<std::string>& argv);

} // namespace tabulex
