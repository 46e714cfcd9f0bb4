#include "source/UniSqlExecutor.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "log/Log.h"
#include "source/UniDBReader.h"

#include <stdexcept>

namespace tabulex {

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::GetLogger().Debug(sql);
    Succeeded = true;
    if (!FConnection)
        throw std::runtime_error("No database connection to run the statements on");
    for (const std::string& statement : SplitSqlStatements(sql)) {
        const std::string keyword = FirstSqlKeyword(statement);
        if (keyword == "CREATE" || keyword == "DROP" || keyword == "INSERT" ||
            keyword == "DELETE") {
            // Statements that change the file go to its writer, one change each.
            try {
                FConnection->ApplyChanges({statement});
            } catch (const std::exception& e) {
                Succeeded = false;
                LogScriptError(statement, e);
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
            LogScriptError(statement, e);
            throw;
        }
    }
    return Succeeded;
}

} // namespace tabulex
