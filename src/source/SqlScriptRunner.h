#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tabulex {

class TDbConnection;

//! What a script run did.
struct TSqlScriptOutcome {
    std::int64_t Affected = 0; //!< rows the changing statements added
    std::string LastQuery;     //!< the last statement that returned rows, to show its rows
    std::string Error;         //!< the failing statement's message; empty when none failed
    bool Stopped = false;      //!< Stop ended the run between statements
    bool Changed = false;      //!< some statement changed the file
};

//! Runs the statements of a script in order, for the SQL window: statements that change the
//! file go to the connection's writer, queries are read to their end, and the first failing
//! statement ends the run. Consecutive changes are applied in groups of up to kProgressRows
//! rows (each group is written at once), and the running count is reported after each.
class TSqlScriptRunner {
public:
    static constexpr std::int64_t kProgressRows = 1000;

    explicit TSqlScriptRunner(TDbConnection& connection) : FConnection(connection) {}

    //! Called on the running thread each time the count passes a multiple of kProgressRows.
    std::function<void(std::int64_t affected)> OnProgress;

    TSqlScriptOutcome Run(const std::string& script);
    //! From any thread: the run ends before its next statement (the caller interrupts a
    //! statement running now through the connection).
    void Stop() { FStopped = true; }

private:
    void Apply(std::vector<std::string>& changes, std::int64_t rows, TSqlScriptOutcome& outcome);
    //! Counts rows a change affected, with the running count at every kProgressRows.
    void Changed(std::int64_t rows, TSqlScriptOutcome& outcome);
    //! A statement that changes rows in place runs alone; its changed rows are counted.
    void ChangeRows(const std::string& statement, TSqlScriptOutcome& outcome);
    void Query(const std::string& statement, TSqlScriptOutcome& outcome);

    TDbConnection& FConnection;
    std::atomic<bool> FStopped{false};
};

} // namespace tabulex
