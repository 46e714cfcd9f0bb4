/*
 * Lists a database's tables and saved queries, or one table's columns, as tab-separated lines or
 * as a JSON array of objects. Each listing first gathers TListItem rows, and Render then writes
 * them in either form. A table's row count comes from the file's estimate. A saved query is
 * counted by running COUNT(*) over it through SQLite, and it has no count when it returns no rows,
 * carries an error or fails to run.
 */
#include "app/DatabaseListing.h"

#include "db/DbConnection.h"
#include "db/mdb/DbTypeMap.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "writer/json/JsonText.h"

#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace tabulex {

namespace {

//! One line of a listing: its fields, and whether each is a number in JSON.
struct TListItem {
    // Each field is a name and an optional value; a missing value is written as null in JSON and
    // as an empty cell in text.
    std::vector<std::pair<std::string, std::optional<std::string>>> Fields;
    // Runs parallel to Fields: a true entry writes the value bare in JSON instead of as an escaped
    // string.
    std::vector<bool> Numbers;
};

// Text mode drops the names and ends every item with "\n". JSON mode gives two items as "[\n
// {...},\n {...}\n]\n", and no items as "[]\n".
std::string Render(const std::vector<TListItem>& items, bool json) {
    std::string out;
    TJsonEscaper escaper("UTF-8");
    if (json)
        out += "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TListItem& item = items[i];
        out += json ? (i ? ",\n {" : "\n {") : "";
        for (std::size_t f = 0; f < item.Fields.size(); ++f) {
            const auto& [name, value] = item.Fields[f];
            if (!json) {
                out += (f ? "\t" : "") + value.value_or("");
                continue;
            }
            out += f ? ", " : "";
            escaper.AppendString(name, out);
            out += ": ";
            if (!value)
                out += "null";
            else if (item.Numbers[f])
                out += *value;
            else
                escaper.AppendString(*value, out);
        }
        out += json ? "}" : "\n";
    }
    if (json)
        out += items.empty() ? "]\n" : "\n]\n";
    return out;
}

//! The rows of a saved query that returns rows and takes no values; nothing otherwise.
std::optional<std::string> QueryRows(TDbConnection& connection, const TDbSavedQuery& query) {
    // Action queries and queries with a recorded error are never run.
    if (!query.ReturnsRows || !query.Error.empty())
        return std::nullopt;
    // Any failure while preparing or stepping gives no count, so one bad query does not stop the
    // whole listing.
    try {
        TSqliteStatementPtr statement =
            connection.Prepare("SELECT COUNT(*) FROM [" + query.Name + "]");
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            return std::nullopt;
        return std::to_string(sqlite3_column_int64(statement.get(), 0));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::string ListTables(TDbConnection& connection, bool json) {
    std::vector<TListItem> items;
    for (const std::string& name : connection.Tables()) {
        auto table = connection.File().Table(name);
        // A listed name with no table object in the file shows 0 rows.
        items.push_back({{{"name", name},
                          {"kind", "table"},
                          {"rows", std::to_string(table ? table->EstimatedRows() : 0)}},
                         {false, false, true}});
    }
    for (const TDbSavedQuery& query : connection.SavedQueries())
        items.push_back({{{"name", query.Name},
                          {"kind", query.Kind + " query"},
                          {"rows", QueryRows(connection, query)}},
                         {false, false, true}});
    return Render(items, json);
}

std::string ListColumns(TDbConnection& connection, const std::string& name, bool json) {
    auto table = connection.File().Table(name);
    if (!table)
        throw std::runtime_error("The database has no table \"" + name + "\".");
    std::vector<TListItem> items;
    // In JSON, "required" is flagged as a number so that "true" or "false" is written bare as a
    // boolean; in text it is "NOT NULL" or an empty cell.
    for (const TMdbColumn& column : table->Columns())
        items.push_back({{{"name", column.Name},
                          {"type", DeclaredTypeOfColumn(column)},
                          {"required", json ? (column.Required ? "true" : "false")
                                            : (column.Required ? "NOT NULL" : "")}},
                         {false, false, true}});
    return Render(items, json);
}

} // namespace tabulex
