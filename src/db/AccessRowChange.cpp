/*
 * Changes rows of an open Access file in place, for DELETE, UPDATE, INSERT ... VALUES and INSERT
 * ... SELECT. Run picks the handler by the kind of statement. Rows are found either through a
 * one-column index, for WHERE column = number, or by a query the SQL engine runs over the
 * connection; its row ids are the ones the cursor seeks and the table editor deletes. Deletes go
 * through TMdbTableEditor in parts, inserts through one cached TMdbRowInserter per table, and an
 * UPDATE is a delete followed by inserts of the changed rows.
 */
#include "db/AccessRowChange.h"

#include "db/AccessInsertSelect.h"
#include "db/AccessRowSpool.h"
#include "db/AccessWriteSql.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbIndexEditor.h"
#include "db/mdb/MdbIndexWriter.h"
#include "db/mdb/MdbRowInserter.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbTableEditor.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <regex>
#include <sqlite3.h>
#include <unordered_set>
#include <vector>

namespace tabulex {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The statement goes into the message after " (statement: " and also into the error as its own
// statement.
[[noreturn]] void Refuse(const std::string& message, const std::string& statement) {
    throw EDbSqlError(message + " (statement: " + statement + ")", statement);
}

// SQLite's names of a table's row id; a column of that name hides it.
std::string RowIdName(const TMdbTable& table) {
    // The first of the three names the table has no column for is used. A table with a column
    // called rowid gets _rowid_; one with all three gets an empty name, which Delete and Update
    // refuse.
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (table.ColumnIndex(name) < 0)
            return name;
    return {};
}

TSqliteStatementPtr PrepareFor(TDbConnection& connection, const std::string& sql,
                               const std::string& statement) {
    try {
        return connection.Prepare(sql);
    } catch (const EDbSqlError& error) {
        // The user wrote the change, not the query that finds its rows.
        std::string message = error.what();
        // When the connection's message ends with the generated query, that ending is cut and the
        // user's statement is named instead. For example, "msg (statement: SELECT rowid FROM t
        // WHERE x)" is raised as "msg (statement: DELETE FROM t WHERE x)".
        const std::string suffix = " (statement: " + sql + ")";
        if (message.size() > suffix.size() &&
            message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
            message.resize(message.size() - suffix.size());
        Refuse(message, statement);
    }
}

// A row's values as the row encoders take them back.
std::vector<TMdbInput> RowValues(TMdbCursor& cursor, const TMdbTable& table) {
    std::vector<TMdbInput> values;
    for (std::size_t i = 0; i < table.Columns().size(); ++i) {
        const int c = static_cast<int>(i);
        const int type = table.Columns()[i].Type;
        // A Boolean column is never read as null; binary and OLE columns come as bytes, the rest
        // as text.
        if (cursor.IsNull(c) && type != mtBool)
            values.emplace_back(std::nullopt);
        else if (type == mtBinary || type == mtOle)
            values.emplace_back(std::string(cursor.Bytes(c)));
        else
            values.emplace_back(std::string(cursor.Text(c)));
    }
    return values;
}

// The rows of WHERE column = whole number, found through a one-column index of the column
// rather than by reading the table; std::nullopt for any other WHERE.
std::optional<std::vector<std::uint32_t>> SeekRows(TMdbPageWriter& pages, const TMdbFile& file,
                                                   const TMdbTable& table,
                                                   const std::string& from) {
    // Matches case-insensitively only this shape: a table name, an optional alias with or without
    // AS, WHERE, a column that may be qualified or bracketed, =, an integer of up to ten digits
    // with an optional minus, and an optional semicolon. "Orders o WHERE o.[Id] = 42" gives column
    // Id and value 42, while an AND, a join or another operator gives std::nullopt.
    static const std::regex kKeyEquals(
        R"(^\s*(?:[^\s.]+\s+(?:AS\s+)?)?(?:[^\s.]+\s+)?WHERE\s+(?:[\w\[\] ]+\.)?\[?(\w+)\]?\s*=\s*(-?\d{1,10})\s*;?\s*$)",
        std::regex::icase);
    std::smatch match;
    if (!std::regex_match(from, match, kKeyEquals))
        return std::nullopt;
    const int c = table.ColumnIndex(match[1].str());
    if (c < 0)
        return std::nullopt;
    const TMdbColumn& column = table.Columns()[static_cast<std::size_t>(c)];
    // Only Long, Integer and Byte columns qualify; for any other type the SQL engine finds the
    // rows.
    if (column.Type != mtLong && column.Type != mtInt && column.Type != mtByte)
        return std::nullopt;
    // The number is encoded into four bytes as the column stores it, and only MdbFixedSize of the
    // column's type of those bytes forms the key.
    std::uint8_t stored[4] = {};
    try {
        MdbEncodeFixed(MdbNewColumnOf(column), match[2].str(), stored);
    } catch (const EDbError&) {
        return std::nullopt; // out of the column's range: the SQL engine answers
    }
    const TMdbDefinition definition = TMdbDefinition::Read(pages, table.DefPage(), table.Name());
    // The first stored index over this column alone is used, with its direction. An index over
    // several columns cannot be sought with one value and is passed over.
    for (const TMdbStoredIndex& index : definition.Indexes) {
        if (index.Columns.size() != 1 || index.Columns[0].Number != column.Number)
            continue;
        TMdbIndexColumn keyColumn;
        keyColumn.Column = static_cast<std::size_t>(c);
        keyColumn.Type = static_cast<TMdbColumnType>(column.Type);
        keyColumn.Ascending = index.Columns[0].Ascending;
        std::string key;
        // The key is encoded for the file's Jet version and sought in that index; an empty result
        // means no row holds the value.
        MdbAppendIndexKey(
            keyColumn, file.Header().JetVersion() >= 2,
            std::string_view(reinterpret_cast<const char*>(stored), MdbFixedSize(keyColumn.Type)),
            key);
        return TMdbIndexEditor(pages, table.DefPage(), index.Root).RowsWithKey(key);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> MatchingRows(TDbConnection& connection, const std::string& sql,
                                        const std::string& statement) {
    // Each result row's first column is taken as a row id; stepping that ends in anything other
    // than SQLITE_DONE is refused with SQLite's message.
    TSqliteStatementPtr prepared = PrepareFor(connection, sql, statement);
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
    // The table must be in the catalog and be a user table; it is then opened under the catalog's
    // own spelling of its name.
    const TMdbObject* object = file.Catalog().FindTable(name);
    if (!object)
        throw EDbError("The table " + Quoted(name) + " does not exist.");
    if (!object->IsUserTable())
        throw EDbError("The table " + Quoted(object->Name) +
                       " belongs to Access itself; this program does not change it.");
    return file.Table(object->Name);
}

std::string Trimmed(std::string_view text) {
    return std::string(Trim(text));
}

// UPDATE t [[AS] alias] SET column = expression, ... [WHERE ...], cut where Access SQL
// would: at top-level commas and keywords, outside quotes, brackets, dates and parentheses.
struct TUpdate {
    std::string Table;
    std::string From; // the table, its alias (or the joined tables) and the WHERE clause
    std::vector<std::pair<std::string, std::string>> Assignments;
    std::string RowOwner; // over joined tables: the name that tells the changed table's rows
};

// A case-insensitive whole-word match: a letter, digit or underscore on either side breaks it, so
// SET is not found inside OFFSET or SETTING.
bool WordAt(const std::string& text, std::size_t at, const char* word) {
    const std::size_t n = std::strlen(word);
    auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    return text.size() >= at + n && (at == 0 || !letter(text[at - 1])) &&
           (text.size() == at + n || !letter(text[at + n])) && SameText(text.substr(at, n), word);
}

// The top-level places of a text where stop (a keyword, or a one-character symbol) stands.
std::vector<std::size_t> TopLevel(const std::string& text, const char* stop) {
    std::vector<std::size_t> found;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Text in quotes, brackets or # dates is skipped to its closing character, or to the end
        // when unclosed, and only parenthesis depth zero counts. Example: TopLevel("a = 1, b =
        // f(2, 3)", ",") gives only {5}.
        if (c == '\'' || c == '"' || c == '[' || c == '#') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = text.find(close, i + 1);
            i = end == std::string::npos ? text.size() : end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (std::strlen(stop) == 1 ? c == stop[0] : WordAt(text, i, stop))) {
            found.push_back(i);
        }
    }
    return found;
}

std::string Unbracketed(std::string name) {
    name = Trimmed(name);
    const std::size_t dot = name.rfind('.');
    // The last dot starts the column, unless the name ends in a bracket, where only the dot of
    // "].[" counts. "[t].[My Col]" gives "My Col" and "t.x" gives "x", while "[a.b]" keeps its dot
    // and gives "a.b".
    if (dot != std::string::npos && (name.back() == ']' ? name.rfind("].[") == dot - 1 : true))
        name = name.substr(dot + 1);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    return name;
}

// The qualifier of a column name ("t" of t.x or [t].[x]); empty for a plain name.
std::string Qualifier(const std::string& name) {
    const std::string text = Trimmed(name);
    // Inside brackets the qualifier ends at "].[", so "[t].[x]" gives "t"; a name starting with a
    // dot has no qualifier.
    const std::size_t dot = text.back() == ']' && text.rfind("].[") != std::string::npos
                                ? text.rfind("].[") + 1
                                : text.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string owner = Trimmed(text.substr(0, dot));
    if (owner.size() >= 2 && owner.front() == '[' && owner.back() == ']')
        owner = owner.substr(1, owner.size() - 2);
    return owner;
}

// The table before the first JOIN: "name [[AS] alias] [INNER|LEFT|RIGHT [OUTER]]".
struct TTableWords {
    std::string Table;
    std::string Alias;
};
TTableWords FirstTable(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        // A bracketed or backquoted name is one word even with spaces, so "[Order Details] AS d"
        // gives the table Order Details and the alias d.
        if (text[at] == '[' || text[at] == '`') {
            end = text.find(text[at] == '[' ? ']' : '`', at + 1);
            end = end == std::string::npos ? text.size() : end + 1;
        } else {
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
                ++end;
        }
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    // The text handed in stops before JOIN, so its last words can be the join's kind: "Orders o
    // LEFT OUTER" leaves Orders and o.
    while (!words.empty() && (SameText(words.back(), "INNER") || SameText(words.back(), "LEFT") ||
                              SameText(words.back(), "RIGHT") || SameText(words.back(), "OUTER")))
        words.pop_back();
    if (words.size() > 1 && SameText(words[1], "AS"))
        words.erase(words.begin() + 1);
    TTableWords first;
    if (!words.empty())
        first.Table = Unbracketed(words.front());
    if (words.size() > 1)
        first.Alias = Unbracketed(words[1]);
    return first;
}

TUpdate ParseUpdate(const std::string& statement) {
    std::string text = Trimmed(statement);
    while (!text.empty() && text.back() == ';')
        text = Trimmed(text.substr(0, text.size() - 1));
    const auto sets = TopLevel(text, "SET");
    if (!WordAt(text, 0, "UPDATE") || sets.empty())
        throw EDbError("The UPDATE statement cannot be read; write it as UPDATE table SET column "
                       "= value, ... WHERE ...");
    TUpdate update;
    // The target is whatever lies between the six letters of UPDATE and the first top-level SET.
    const std::string target = Trimmed(text.substr(6, sets.front() - 6));
    const auto joins = TopLevel(target, "JOIN");
    // A comma in the target, a subquery, or parentheses without a JOIN are refused; parentheses
    // pass only around joins.
    if (target.find(',') != std::string::npos || WordAt(target, 0, "SELECT") ||
        (joins.empty() && target.find_first_of("()") != std::string::npos) ||
        TopLevel(target, "SELECT").size() > 0)
        throw EDbError("UPDATE over subqueries or tables listed with commas is not supported; "
                       "join the tables with INNER JOIN, LEFT JOIN or RIGHT JOIN");
    const auto wheres = TopLevel(text, "WHERE");
    const std::size_t setEnd = wheres.empty() ? text.size() : wheres.front();
    // The assignments run from after SET to the first top-level WHERE, or to the end. "UPDATE t
    // SET a = a + 1, b = 'x, y' WHERE Id = 3" gives (a, a + 1) and (b, 'x, y'), since the quoted
    // comma is not top-level, and the From "t WHERE Id = 3".
    const std::string assignments = text.substr(sets.front() + 3, setEnd - sets.front() - 3);
    std::size_t start = 0;
    std::vector<std::size_t> commas = TopLevel(assignments, ",");
    commas.push_back(assignments.size());
    for (const std::size_t comma : commas) {
        const std::string one = assignments.substr(start, comma - start);
        const auto equals = TopLevel(one, "=");
        // Each assignment splits at its first top-level =, so the expression may hold further
        // comparisons; an empty right side is refused.
        if (equals.empty() || Trimmed(one.substr(equals.front() + 1)).empty())
            throw EDbError("The assignment \"" + Trimmed(one) + "\" of the UPDATE cannot be read.");
        update.Assignments.emplace_back(Trimmed(one.substr(0, equals.front())),
                                        Trimmed(one.substr(equals.front() + 1)));
        start = comma + 1;
    }
    const TTableWords first = FirstTable(joins.empty() ? target : target.substr(0, joins.front()));
    update.Table = first.Table;
    update.From = target + (wheres.empty() ? "" : " " + text.substr(wheres.front()));
    // Over joins, the changed table's rows are told apart by its alias, or else its name, in
    // brackets.
    if (!joins.empty())
        update.RowOwner = "[" + (first.Alias.empty() ? first.Table : first.Alias) + "]";
    for (auto& [column, expression] : update.Assignments) {
        const std::string owner = Qualifier(column);
        // Over joins, a qualifier must name the first table or its alias; without joins it is not
        // checked. The qualifier is then dropped, leaving the bare column name.
        if (!joins.empty() && !owner.empty() && !SameText(owner, first.Table) &&
            !SameText(owner, first.Alias))
            throw EDbError("The UPDATE sets \"" + column + "\", a column of \"" + owner +
                           "\"; over joined tables only the columns of the first table, \"" +
                           first.Table + "\", can be set.");
        column = Unbracketed(column);
    }
    return update;
}

// A value the SQL engine computed, as the row encoders take it.
TMdbInput InputOf(sqlite3_stmt* statement, int column) {
    // Integers come as decimal text and doubles with 17 significant digits, enough to read back as
    // the same double. Text and blobs come as their bytes, with a null pointer read as empty.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(statement, column));
        return std::string(text);
    }
    default: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return std::string(data ? data : "",
                           static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    }
}

TMdbInput DefaultOf(const TMdbColumn& column) {
    // An autonumber column or one without a default gives null; any other gives its default as
    // MdbNewColumnOf converts it.
    if (column.DefaultValue.empty() || column.AutoNumber)
        return std::nullopt;
    return MdbNewColumnOf(column).DefaultValue;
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
    // Without names, the values are taken as given, in table order and with no defaults.
    if (names.empty())
        return given;
    // With names, each column starts from its default, and a column named twice is refused. For
    // columns Id (autonumber), Name and Qty (with a default), INSERT (Name) VALUES ('x') gives
    // null, 'x' and Qty's default.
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
    // Any DELETE or UPDATE counts. An INSERT counts when it is a VALUES insert the write parser
    // accepts, or one IsAccessInsertSelect claims.
    const std::string first = FirstSqlKeyword(sql);
    return first == "DELETE" || first == "UPDATE" || IsAccessRowInsert(sql) ||
           IsAccessInsertSelect(sql);
}

bool IsAccessRowInsert(std::string_view sql) {
    return FirstSqlKeyword(sql) == "INSERT" && IsAccessWriteStatement(sql);
}

TAccessRowChange::TAccessRowChange(TDbConnection& connection, TMdbPageWriter& pages)
    : FConnection(connection), FPages(pages) {}

TAccessRowChange::~TAccessRowChange() = default;

std::size_t TAccessRowChange::Run(const std::string& statement) {
    try {
        // The VALUES form is tried before INSERT ... SELECT; anything that is neither of those nor
        // an UPDATE goes to Delete.
        if (IsAccessRowInsert(statement))
            return Insert(statement);
        if (const auto insert = ParseInsertSelect(statement))
            return InsertSelected(*insert, statement);
        return FirstSqlKeyword(statement) == "UPDATE" ? Update(statement) : Delete(statement);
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
    // Rows come from the index when SeekRows can use one, else from "SELECT " plus the row-id name
    // plus " FROM " plus the parsed From.
    const auto sought = SeekRows(FPages, FConnection.File(), *table, parsed.From);
    const std::vector<std::uint32_t> rows =
        sought ? *sought
               : MatchingRows(FConnection, "SELECT " + rowId + " FROM " + parsed.From, statement);
    return DeleteInParts(table, rows);
}

// The rows leave in parts, so that what the table editor keeps per row stays small.
std::size_t TAccessRowChange::DeleteInParts(const std::shared_ptr<const TMdbTable>& table,
                                            const std::vector<std::uint32_t>& rows) {
    // At most 65536 rows go to each editor call, so 150000 rows are deleted in parts of 65536,
    // 65536 and 18928. The count returned is the sum of what the editor reports.
    constexpr std::size_t kPart = 1 << 16;
    TMdbTableEditor editor(FPages, FConnection.SharedFile(), table);
    std::size_t deleted = 0;
    for (std::size_t at = 0; at < rows.size(); at += kPart)
        deleted += editor.Delete(
            {rows.begin() + static_cast<std::ptrdiff_t>(at),
             rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), at + kPart))});
    return deleted;
}

// The rows are found and their new values computed by the SQL engine, all before the first
// change (kept in a scratch file, not in memory); then they leave the table and come back
// changed, as Access moves a row that no longer fits its place, keeping its autonumber. Keys
// are checked once every old entry is gone, so a change that moves keys along (Id = Id + 1)
// succeeds.
std::size_t TAccessRowChange::Update(const std::string& statement) {
    const TUpdate update = ParseUpdate(statement);
    const auto table = ChangeableTable(FConnection.File(), update.Table);
    const std::string rowId = RowIdName(*table);
    if (rowId.empty())
        throw EDbError("The table " + Quoted(table->Name()) +
                       " has columns named rowid, _rowid_ and oid, so its rows cannot be told "
                       "apart.");
    // The query lists the row id and then each expression in parentheses, so result column k + 1
    // holds assignment k. Example: UPDATE t SET a = a + 1 WHERE Id = 5 gives SELECT rowid, (a + 1)
    // FROM t WHERE Id = 5.
    std::vector<int> targets;
    std::string select =
        "SELECT " + (update.RowOwner.empty() ? rowId : update.RowOwner + "." + rowId);
    for (const auto& [column, expression] : update.Assignments) {
        const int position = table->ColumnIndex(column);
        if (position < 0)
            throw EDbError("The table " + Quoted(table->Name()) + " has no column " +
                           Quoted(column) + ".");
        targets.push_back(position);
        select += ", (" + expression + ")";
    }
    std::string from = update.From;
    // The index is tried only without joins, where the WHERE refers to this table alone.
    const auto sought = update.RowOwner.empty()
                            ? SeekRows(FPages, FConnection.File(), *table, update.From)
                            : std::nullopt;
    if (sought) {
        if (sought->empty())
            return 0; // no row holds the key; "IN ()" is no SQL
        // The rows the index named, each read by its row id.
        std::string ids;
        for (const std::uint32_t id : *sought)
            ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        // The WHERE is swapped for the ids the index gave: "t WHERE Id = 5" with rows 17 and 40
        // becomes "t WHERE rowid IN (17, 40)".
        from = Trimmed(update.From.substr(0, TopLevel(update.From, "WHERE").front())) + " WHERE " +
               rowId + " IN (" + ids + ")";
    }
    TSqliteStatementPtr prepared = PrepareFor(FConnection, select + " FROM " + from, statement);
    // The cursor supplies the current values of the columns the UPDATE leaves alone.
    TMdbCursor cursor(FConnection.SharedFile(), table);
    TAccessRowSpool changed;
    std::vector<std::uint32_t> rows;
    std::unordered_set<std::uint32_t> joined; // a row the join finds again changes once
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(prepared.get())) == SQLITE_ROW) {
        const auto id = static_cast<std::uint32_t>(sqlite3_column_int64(prepared.get(), 0));
        // Over joins, a row found again is skipped after its first appearance; a row id the cursor
        // cannot seek is skipped too.
        if ((!update.RowOwner.empty() && !joined.insert(id).second) || !cursor.Seek(id))
            continue;
        std::vector<TMdbInput> values = RowValues(cursor, *table);
        for (std::size_t k = 0; k < targets.size(); ++k)
            values[static_cast<std::size_t>(targets[k])] =
                InputOf(prepared.get(), static_cast<int>(k) + 1);
        rows.push_back(id);
        changed.Add(id, values);
    }
    if (rc != SQLITE_DONE)
        Refuse("SQL error: " + std::string(sqlite3_errmsg(FConnection.Sqlite())), statement);
    // The query is finished before the first row is deleted, so it never reads the table while the
    // editor and inserter change it.
    prepared.reset();
    if (rows.empty())
        return 0;
    // Every old row leaves before any changed row comes back. The count returned is the number of
    // rows found, not what the editor reports.
    DeleteInParts(table, rows);
    InsertAll(table, changed);
    return rows.size();
}

void TAccessRowChange::InsertAll(const std::shared_ptr<const TMdbTable>& table,
                                 TAccessRowSpool& rows) {
    // One inserter per table, keyed by its definition page, serves every statement this object
    // runs on that table.
    auto& inserter = FInserters[table->DefPage()];
    if (!inserter)
        inserter = std::make_unique<TMdbRowInserter>(FPages, FConnection.File(), table);
    // The spool is read from its start; the stored ids are not passed to the inserter.
    rows.Rewind();
    std::uint32_t id = 0;
    std::vector<TMdbInput> values;
    while (rows.Next(id, values))
        inserter->Insert(values);
}

std::size_t TAccessRowChange::Insert(const std::string& statement) {
    const TAccessWriteStatement parsed = ParseAccessWrite(statement);
    const auto table = ChangeableTable(FConnection.File(), parsed.Table);
    auto& inserter = FInserters[table->DefPage()];
    if (!inserter)
        inserter = std::make_unique<TMdbRowInserter>(FPages, FConnection.File(), table);
    // Each VALUES list is one row, so the count returned is the number of lists.
    for (const auto& given : parsed.Rows)
        inserter->Insert(RowFor(*table, parsed.Columns, given));
    return parsed.Rows.size();
}

// Gives other code the same conversion of computed values that this file's handlers use.
TMdbInput AccessRowInput(sqlite3_stmt* statement, int column) {
    return InputOf(statement, column);
}

// Every row of the query is read before the first one is added, so a query over the table
// itself sees it as it was (Access does the same).
std::size_t TAccessRowChange::InsertSelected(const TAccessInsertSelect& insert,
                                             const std::string& statement) {
    const auto table = ChangeableTable(FConnection.File(), insert.Table);
    TSqliteStatementPtr prepared = PrepareFor(FConnection, insert.Select, statement);
    // The column count is checked before any row is read, so a mismatched INSERT changes nothing.
    // Example: INSERT INTO t (a, b) SELECT x FROM s selects 1 value for 2 columns and is refused.
    const int count = sqlite3_column_count(prepared.get());
    const std::size_t wanted =
        insert.Columns.empty() ? table->Columns().size() : insert.Columns.size();
    if (static_cast<std::size_t>(count) != wanted)
        throw EDbError("The INSERT into " + Quoted(table->Name()) + " selects " +
                       std::to_string(count) + " values for " + std::to_string(wanted) +
                       " columns.");
    TAccessRowSpool rows;
    int rc = SQLITE_ROW;
    std::vector<TMdbInput> given(static_cast<std::size_t>(count));
    while ((rc = sqlite3_step(prepared.get())) == SQLITE_ROW) {
        for (int c = 0; c < count; ++c)
            given[static_cast<std::size_t>(c)] = InputOf(prepared.get(), c);
        // Rows are spooled with id 0 and shaped by RowFor, which applies defaults and refuses a
        // column named twice.
        rows.Add(0, RowFor(*table, insert.Columns, given));
    }
    if (rc != SQLITE_DONE)
        Refuse("SQL error: " + std::string(sqlite3_errmsg(FConnection.Sqlite())), statement);
    prepared.reset();
    InsertAll(table, rows);
    // The count returned is the number of spooled rows.
    return rows.Size();
}

} // namespace tabulex
