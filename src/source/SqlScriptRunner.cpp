/*
 * Runs a script one statement at a time on a connection and reports the rows it changed.
 * Consecutive write statements are held in a pending list and applied together, either once their
 * inserted rows reach kProgressRows or when any other statement comes. Any other statement first
 * applies the pending writes, so they run in script order. It then runs alone: row and structure
 * changes count the connection's changed rows, and anything else is opened as a query. Changed
 * keeps the running count and calls OnProgress. FStopped is cleared when Run starts and checked
 * before each statement and after each flush.
 */
#include "source/SqlScriptRunner.h"

#include "db/AccessRowChange.h"
#include "db/AccessStructureChange.h"
#include "db/AccessWriteSql.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"

#include <utility>

namespace tabulex {

namespace {

//! The rows an INSERT adds; the other changes count none.
std::int64_t RowsOf(const std::string& statement) {
    // Only an INSERT counts toward the group's threshold, one per parsed row: a three-row INSERT
    // adds 3, while other writes add 0 and so never trigger an early flush by themselves.
    const TAccessWriteStatement parsed = ParseAccessWrite(statement);
    return parsed.Kind == TAccessWriteStatement::TKind::Insert
               ? static_cast<std::int64_t>(parsed.Rows.size())
               : 0;
}

} // namespace

TSqlScriptOutcome TSqlScriptRunner::Run(const std::string& script) {
    FStopped = false;
    TSqlScriptOutcome outcome;
    std::vector<std::string> changes;
    std::int64_t pendingRows = 0;
    try {
        for (const std::string& statement : SplitSqlStatements(script)) {
            if (FStopped)
                break;
            if (IsAccessWriteStatement(statement)) {
                changes.push_back(statement);
                pendingRows += RowsOf(statement);
                // std::exchange passes the count to Apply and resets it to 0 in one step, so a
                // group of 1000 rows is written before the next write is added.
                if (pendingRows >= kProgressRows)
                    Apply(changes, std::exchange(pendingRows, 0), outcome);
                continue;
            }
            // Pending writes are applied before any other statement, so a query or change that
            // follows sees them.
            Apply(changes, std::exchange(pendingRows, 0), outcome);
            // Stop may be called while the writes are applied; this check keeps the next statement
            // from starting.
            if (FStopped)
                break;
            if (IsAccessRowChange(statement) || IsAccessStructureChange(statement))
                ChangeRows(statement, outcome);
            else
                Query(statement, outcome);
        }
        // Writes left at the end of the script are applied here. When the run was stopped they are
        // never applied.
        if (!FStopped)
            Apply(changes, pendingRows, outcome);
    } catch (const EDbInterrupted&) {
        // An interrupted statement counts as a stop, not an error, so Error stays empty.
        FStopped = true;
    } catch (const std::exception& error) {
        outcome.Error = error.what();
    }
    outcome.Stopped = FStopped;
    return outcome;
}

void TSqlScriptRunner::Apply(std::vector<std::string>& changes, std::int64_t rows,
                             TSqlScriptOutcome& outcome) {
    // The swap leaves the caller's list empty before the writer runs, so the same statements are
    // never applied twice.
    if (changes.empty() || FStopped)
        return;
    std::vector<std::string> batch;
    batch.swap(changes);
    FConnection.ApplyChanges(batch);
    Changed(rows, outcome);
}

// OnProgress fires only when the count crosses a multiple of kProgressRows. For example, 950 plus
// 100 gives 1050, and 1050/1000 = 1 > 950/1000 = 0, so it reports 1050. A further 500 gives 1550,
// which stays at 1, so there is no report.
void TSqlScriptRunner::Changed(std::int64_t rows, TSqlScriptOutcome& outcome) {
    outcome.Changed = true;
    const std::int64_t before = outcome.Affected;
    outcome.Affected += rows;
    if (OnProgress && outcome.Affected / kProgressRows > before / kProgressRows)
        OnProgress(outcome.Affected);
}

void TSqlScriptRunner::ChangeRows(const std::string& statement, TSqlScriptOutcome& outcome) {
    FConnection.ApplyChanges({statement});
    Changed(static_cast<std::int64_t>(FConnection.ChangedRows()), outcome);
}

// A statement that returns no fields leaves LastQuery at the previous query's text.
void TSqlScriptRunner::Query(const std::string& statement, TSqlScriptOutcome& outcome) {
    TDbQuery query(FConnection);
    query.SetSql(statement);
    query.Open();
    // A statement that changes data and is no query fails in Open with the writer's reason.
    // The rows of a query are read by the window's grid, as it scrolls.
    if (query.FieldCount() > 0)
        outcome.LastQuery = statement;
}

} // namespace tabulex
