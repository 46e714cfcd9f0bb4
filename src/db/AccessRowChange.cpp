#include "db/AccessRowChange.h"

#include "db/AccessWriteSql.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbRowInserter.h"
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

// The table a statement changes: one of the user's own.
std::shared_ptr<const TMdbTable> ChangeableTable(TMdbFile& file, const std::string& name) {
    const TMdbObject* object = file.Catalog().FindTable(name);
    if (!object)
        throw EDbError("The table " + Quoted(name) + " does not exist.");
    if (!object->IsUserTable())
        throw EDbError("The table " + Quoted(object->Name) +
                       " belongs to Access itself; this program does not change it.");
    return file.Table(object->Name);
}

// A stored default is an expression; a quoted text is the value between the quotes.
TMdbInput DefaultOf(const TMdbColumn& column) {
    const std::string& text = column.DefaultValue;
    if (text.empty() || column.AutoNumber)
        return std::nullopt;
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return text;
    std::string value;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        value += text[i];
        if (text[i] == '"' && text[i + 1] == '"')
            ++i;
    }
    return value;
}

// The values of one VALUES list in the table's column order.
std::vector<TMdbInput> RowFor(const TMdbTable& table, const std::vector<std::string>& names,
                              const std::vector<TMdbInput>& given) {
    const auto& columns = table.Columns();
    const std::size_t count = names.empty() ? columns.size() : names.size();
    if (given.size() != count)
        throw EDbError("The INSERT into " + Quoted(table.Name()) + " gives " +
                       std::to_string(given.size()) + " values for " + std::to_string(count) +
                       " columns.");
    if (names.empty())
        return given;
    std::vector<TMdbInput> row;
    for (const TMdbColumn& column : columns)
        row.push_back(DefaultOf(column));
    std::vector<bool> named(columns.size(), false);
    for (std::size_t n = 0; n < names.size(); ++n) {
        const int i = table.ColumnIndex(names[n]);
        if (i < 0)
            throw EDbError("The table " + Quoted(table.Name()) + " has no column " +
                           Quoted(names[n]) + ".");
        if (named[static_cast<std::size_t>(i)])
            throw EDbError("The INSERT names the column " + Quoted(names[n]) + " twice.");
        named[static_cast<std::size_t>(i)] = true;
        row[static_cast<std::size_t>(i)] = given[n];
    }
    return row;
}

} // namespace

bool IsAccessRowChange(std::string_view sql) {
    return FirstSqlKeyword(sql) == "DELETE" || IsAccessRowInsert(sql);
}

bool IsAccessRowInsert(std::string_view sql) {
    return FirstSqlKeyword(sql) == "INSERT" && IsAccessWriteStatement(sql);
}

TAccessRowChange::TAccessRowChange(TDbConnection& connection, TMdbPageWriter& pages)
    : FConnection(connection), FPages(pages) {}

TAccessRowChange::~TAccessRowChange() = default;

std::size_t TAccessRowChange::Run(const std::string& statement) {
    try {
        return IsAccessRowInsert(statement) ? Insert(statement) : Delete(statement);
    } catch (const EDbSqlError&) {
        throw;
    } catch (const EDbError& error) {
        Refuse(error.what(), statement);
    }
}

std::size_t TAccessRowChange::Delete(const std::string& statement) {
    const TDbDelete parsed = ParseDelete(statement);
    if (!parsed.Valid)
        Refuse("The DELETE statement cannot be read; write it as DELETE FROM table WHERE ...",
               statement);
    if (!parsed.Problem.empty())
        Refuse(parsed.Problem + ".", statement);
    const auto table = ChangeableTable(FConnection.File(), parsed.Table);
    const std::string rowId = RowIdName(*table);
    if (rowId.empty())
        Refuse("The table " + Quoted(table->Name()) +
                   " has columns named rowid, _rowid_ and oid, so its rows cannot be told apart.",
               statement);
    const std::vector<std::uint32_t> rows =
        MatchingRows(FConnection, "SELECT " + rowId + " FROM " + parsed.From, statement);
    return TMdbTableEditor(FPages, FConnection.SharedFile(), table).Delete(rows);
}

std::size_t TAccessRowChange::Insert(const std::string& statement) {
    const TAccessWriteStatement parsed = ParseAccessWrite(statement);
    const auto table = ChangeableTable(FConnection.File(), parsed.Table);
    auto& inserter = FInserters[table->DefPage()];
    if (!inserter)
        inserter = std::make_unique<TMdbRowInserter>(FPages, FConnection.File(), table);
    for (const auto& given : parsed.Rows)
        inserter->Insert(RowFor(*table, parsed.Columns, given));
    return parsed.Rows.size();
}

} // namespace tabulex
