/*
 * Runs a script statement by statement: it splits the text, records the line each statement starts
 * on, and sends CREATE, DROP, INSERT, DELETE and UPDATE statements to the connection's
 * ApplyChanges, grouping runs of row inserts. Every other statement is opened as a query and read
 * to its end. A failure sets Succeeded false, logs the statement with its line, and rethrows, so
 * Execute either returns true or throws.
 */
#include "source/UniSqlExecutor.h"

#include "db/AccessRowChange.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "log/Log.h"
#include "source/SourceError.h"
#include "source/UniDBReader.h"

#include <algorithm>
#include <stdexcept>

namespace tabulex {

namespace {

// The line of the script a statement starts on; from is where the search begins and moves past
// the statement.
std::size_t LineOf(const std::string& sql, const std::string& statement, std::size_t& from) {
    const std::size_t at = sql.find(statement, from);
    if (at == std::string::npos)
        return 0;
    from = at + statement.size();
    return 1 + static_cast<std::size_t>(std::count(sql.begin(), sql.begin() + at, '\n'));
}

void LogFailure(const std::string& statement, std::size_t line, const std::exception& error) {
    if (line == 0) {
        LogScriptError(statement, error);
        return;
    }
    // The line goes only into the logged message; the caller rethrows the original exception.
    LogScriptError(statement, std::runtime_error(std::string(error.what()) + " (line " +
                                                 std::to_string(line) + " of the script)"));
}

} // namespace

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::GetLogger().Debug(sql);
    Succeeded = true;
    // A missing connection throws before any statement is split or run.
    if (!FConnection)
        throw ESourceError("No database connection to run the statements on");
    const std::vector<std::string> statements = SplitSqlStatements(sql);
    std::vector<std::size_t> lines;
    std::size_t searched = 0;
    for (const std::string& statement : statements)
        lines.push_back(LineOf(sql, statement, searched));
    for (std::size_t i = 0; i < statements.size();) {
        const std::string keyword = FirstSqlKeyword(statements[i]);
        if (keyword == "CREATE" || keyword == "DROP" || keyword == "INSERT" ||
            keyword == "DELETE" || keyword == "UPDATE") {
            // Statements that change the file go to its writer, one change each; a run of
            // INSERT ... VALUES shares one, each of them still atomic.
            std::size_t end = i + 1;
            // Only a run that starts with a row insert grows: two row inserts then an UPDATE give
            // one change for the inserts and another for the UPDATE.
            if (IsAccessRowInsert(statements[i]))
                while (end < statements.size() && IsAccessRowInsert(statements[end]))
                    ++end;
            Change(statements, lines, i, end);
            i = end;
            continue;
        }
        Query(statements[i], lines[i]);
        ++i;
    }
    return Succeeded;
}

void TUniSqlExecutor::Change(const std::vector<std::string>& statements,
                             const std::vector<std::size_t>& lines, std::size_t begin,
                             std::size_t end) {
    auto logDone = [&](std::size_t to) {
        for (std::size_t k = begin; k < to; ++k)
            TLog::GetLogger("cmdline").Info("done: " + statements[k]);
    };
    try {
        FConnection->ApplyChanges({statements.begin() + static_cast<std::ptrdiff_t>(begin),
                                   statements.begin() + static_cast<std::ptrdiff_t>(end)});
    } catch (const std::exception& e) {
        Succeeded = false;
        // AppliedStatements counts within this group and is clamped to its last statement: for
        // group [4, 7) a count of 1 blames statement 5 and logs 4 as done, and a count of 5 still
        // blames 6.
        const std::size_t failed = std::min(end - 1, begin + FConnection->AppliedStatements());
        logDone(failed);
        LogFailure(statements[failed], lines[failed], e);
        throw;
    }
    logDone(end);
}

void TUniSqlExecutor::Query(const std::string& statement, std::size_t line) {
    TDbQuery query(*FConnection);
    query.SetSql(statement);
    try {
        query.Open();
        std::int64_t rows = 0;
        // Rows are counted by stepping to Eof; the local query is released on return or throw.
        for (; !query.Eof(); query.Next())
            ++rows;
        TLog::GetLogger("cmdline").Info(std::to_string(rows) + " row(s): " + statement);
    } catch (const std::exception& e) {
        Succeeded = false;
        LogFailure(statement, line, e);
        throw;
    }
}

} // namespace tabulex
