#include "db/AccessRowChange.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbTableEditor.h"

#include <sqlite3.h>
#include <vector>

namespace tabulex {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

[[noreturn]] void Refuse(const std::string& message, const std::string& statement) {
    throw EDbSqlError(message + " (statement: " + statement + ")", statement);
}

// SQLite's names of a table's row id; a column of that name hides it.
std::string RowIdName(const TMdbTable& table) {
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (table.ColumnIndex(name) < 0)
            return name;
    return {};
}

std::vector<std::uint32_t> MatchingRows(TDbConnection& connection, const std::string& sql,
                                        const std::string& statement) {
    TSqliteStatementPtr prepared;
    try {
        prepared = connection.Prepare(sql);
    } catch (const EDbSqlError& error) {
        // The user wrote the DELETE, not the query that finds its rows.
        std::string message = error.what();
        const std::string suffix = " (statement: " + sql + ")";
        if (message.size() > suffix.size() &&
            message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
            message.resize(message.size() - suffix.size());
        Refuse(message, statement);
    }
    std::vector<std::uint32_t> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(prepared.get())) == SQLITE_ROW)
        rows.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(prepared.get(), 0)));
    if (rc != SQLITE_DONE)
        Refuse("SQL error: " + std::string(sqlite3_errmsg(connection.Sqlite())), statement);
    return rows;
}

} // namespace

bool IsAccessRowChange(std::string_view sql) {
    return FirstSqlKeyword(sql) == "DELETE";
}

std::size_t RunAccessRowChange(TDbConnection& connection, TMdbPageWriter& pages,
                               const std::string& statement) {
    const TDbDelete parsed = ParseDelete(statement);
    if (!parsed.Valid)
        Refuse("The DELETE statement cannot be read; write it as DELETE FROM table WHERE ...",
               statement);
    if (!parsed.Problem.empty())
        Refuse(parsed.Problem + ".", statement);
    TMdbFile& file = connection.File();
    const TMdbObject* object = file.Catalog().FindTable(parsed.Table);
    if (!object)
        Refuse("The table " + Quoted(parsed.Table) + " does not exist.", statement);
    if (!object->IsUserTable())
        Refuse("The table " + Quoted(object->Name) +
                   " belongs to Access itself; this program does not change it.",
               statement);
    const auto table = file.Table(object->Name);
    const std::string rowId = RowIdName(*table);
    if (rowId.empty())
        Refuse("The table " + Quoted(object->Name) +
                   " has columns named rowid, _rowid_ and oid, so its rows cannot be told apart.",
               statement);
    const std::vector<std::uint32_t> rows =
        MatchingRows(connection, "SELECT " + rowId + " FROM " + parsed.From, statement);
    try {
        return TMdbTableEditor(pages, connection.SharedFile(), table).Delete(rows);
    } catch (const EDbSqlError&) {
        throw;
    } catch (const EDbError& error) {
        Refuse(error.what(), statement);
    }
}

} // namespace tabulex
