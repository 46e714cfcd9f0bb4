#include "source/UniSqlExecutor.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "log/Log.h"

#include <stdexcept>

namespace tabulex {

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::GetLogger().Debug(sql);
    Succeeded = true;
    if (!FConnection)
        throw std::runtime_error("No database connection to run the statements on");
    for (const std::string& statement : SplitSqlStatements(sql)) {
        TDbQuery query(*FConnection);
        query.SetSql(statement);
        try {
            query.Open();
            std::int64_t rows = 0;
            for (; !query.Eof(); query.Next())
                ++rows;
            TLog::GetLogger("cmdline").Info(std::to_string(rows) + " row(s): " + statement);
        } catch (const std::exception&) {
            Succeeded = false;
            throw;
        }
    }
    return Succeeded;
}

} // namespace tabulex
