#include "db/DbScript.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"

#include <sqlite3.h>

namespace tabulex {

TDbScript::TDbScript(TDbConnection& connection) : FConnection(connection) {}

std::vector<std::string> TDbScript::Statements() const {
    return SplitSqlStatements(FSql);
}

void TDbScript::Execute() {
    FBreak = false;
    for (const std::string& statement : Statements()) {
        if (FBreak)
            break;
        try {
            Run(statement);
        } catch (const EDbError& error) {
            const TDbScriptErrorAction action =
                FOnError ? FOnError(statement, error) : TDbScriptErrorAction::Fail;
            if (action == TDbScriptErrorAction::Fail)
                throw;
            if (action == TDbScriptErrorAction::Abort)
                FBreak = true;
        }
    }
}

void TDbScript::Run(const std::string& statement) {
    auto prepared = FConnection.Prepare(statement);
    if (sqlite3_column_count(prepared.get()) > 0 && FDataSet) {
        prepared.reset();
        FDataSet->SetSql(statement);
        FDataSet->Open();
        return;
    }
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(prepared.get());
    if (rc != SQLITE_DONE)
        throw EDbSqlError("SQL error: " + std::string(sqlite3_errmsg(FConnection.Sqlite())) +
                              " (statement: " + statement + ")",
                          statement);
}

} // namespace tabulex
