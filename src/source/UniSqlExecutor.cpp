#include "source/UniSqlExecutor.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "log/Log.h"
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
    LogScriptError(statement, std::runtime_error(std::string(error.what()) + " (line " +
                                                 std::to_string(line) + " of the script)"));
}

} // namespace

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::GetLogger().Debug(sql);
    Succeeded = true;
    if (!FConnection)
        throw std::runtime_error("No database connection to run the statements on");
    std::size_t searched = 0;
    for (const std::string& statement : SplitSqlStatements(sql)) {
        const std::size_t line = LineOf(sql, statement, searched);
        const std::string keyword = FirstSqlKeyword(statement);
        if (keyword == "CREATE" || keyword == "DROP" || keyword == "INSERT" ||
            keyword == "DELETE") {
            // Statements that change the file go to its writer, one change each.
            try {
                FConnection->ApplyChanges({statement});
            } catch (const std::exception& e) {
                Succeeded = false;
                LogFailure(statement, line, e);
                throw;
            }
            TLog::GetLogger("cmdline").Info("done: " + statement);
            continue;
        }
        TDbQuery query(*FConnection);
        query.SetSql(statement);
        try {
            query.Open();
            std::int64_t rows = 0;
            for (; !query.Eof(); query.Next())
                ++rows;
            TLog::GetLogger("cmdline").Info(std::to_string(rows) + " row(s): " + statement);
        } catch (const std::exception& e) {
            Succeeded = false;
            LogFailure(statement, line, e);
            throw;
        }
    }
    return Succeeded;
}

} // namespace tabulex
