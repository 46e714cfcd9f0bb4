/*
 * Runs a multi-statement SQL text on one connection after splitting it with SplitSqlStatements.
 * Execute gathers consecutive statements that change the file into a batch for ApplyChanges and
 * sends every other statement through Run, applying the pending batch first so the order of the
 * text is kept. Failures on either path go to the optional error handler, whose answer decides
 * whether to rethrow, stop or carry on; both Abort and BreakExec stop the run through FBreak.
 */
#include "db/DbScript.h"

#include "db/AccessRowChange.h"
#include "db/AccessStructureChange.h"
#include "db/AccessWriteSql.h"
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
    // Cleared at each start, so a break from an earlier run does not carry over.
    FBreak = false;
    // Statements that change the file go to the connection as a run, which shares one
    // change of the file among consecutive INSERTs; each statement is atomic.
    std::vector<std::string> changes;
    auto guarded = [&](const std::string& shown, const std::function<void()>& action) {
        try {
            action();
        } catch (const EDbError& error) {
            // An EDbSqlError names the exact statement that failed, which inside a batch may not
            // be the first one; other errors are reported with the shown text.
            const std::string failed = dynamic_cast<const EDbSqlError*>(&error)
                                           ? static_cast<const EDbSqlError&>(error).Statement()
                                           : shown;
            const TDbScriptErrorAction choice =
                FOnError ? FOnError(failed, error) : TDbScriptErrorAction::Fail;
            // Fail is also the choice when no handler is set; Continue falls through, so the loop
            // goes on.
            if (choice == TDbScriptErrorAction::Fail)
                throw;
            if (choice == TDbScriptErrorAction::Abort)
                FBreak = true;
        }
    };
    auto applyChanges = [&] {
        if (changes.empty())
            return;
        std::vector<std::string> batch;
        // Swapping empties changes before ApplyChanges runs, so a failed batch under Continue is
        // not sent again.
        batch.swap(changes);
        guarded(batch.front(), [&] { FConnection.ApplyChanges(batch); });
    };
    for (const std::string& statement : Statements()) {
        if (FBreak)
            break;
        if (IsAccessWriteStatement(statement) || IsAccessRowChange(statement) ||
            IsAccessStructureChange(statement)) {
            changes.push_back(statement);
            continue;
        }
        applyChanges();
        if (!FBreak)
            guarded(statement, [&] { Run(statement); });
    }
    if (!FBreak)
        applyChanges();
}

void TDbScript::Run(const std::string& statement) {
    auto prepared = FConnection.Prepare(statement);
    // A statement with result columns opens in the data set; the prepared statement is released
    // first, and the query prepares the text again itself.
    if (sqlite3_column_count(prepared.get()) > 0 && FDataSet) {
        prepared.reset();
        FDataSet->SetSql(statement);
        FDataSet->Open();
        return;
    }
    int rc = SQLITE_ROW;
    // Other statements are stepped to their end and any rows are discarded; any result other than
    // SQLITE_DONE becomes an EDbSqlError carrying the statement.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(prepared.get());
    if (rc != SQLITE_DONE)
        throw EDbSqlError("SQL error: " + std::string(sqlite3_errmsg(FConnection.Sqlite())) +
                              " (statement: " + statement + ")",
                          statement);
}

} // namespace tabulex
