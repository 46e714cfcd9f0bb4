#include "db/AccessStructureChange.h"

#include "db/AccessRowChange.h"
#include "db/AccessWriteSql.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/accesssql/AccessSqlLexer.h"
#include "db/mdb/MdbIndexCreator.h"
#include "db/mdb/MdbTableCreator.h"
#include "db/mdb/MdbTableDropper.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace tabulex {

namespace {

constexpr std::size_t kMaxText = 255;

// SELECT ... INTO table FROM ...: the new table's name and the SELECT without its INTO.
struct TSelectInto {
    std::string Table;
    std::string Select;
};

std::optional<TSelectInto> SplitSelectInto(std::string_view sql) {
    const std::vector<TAccessSqlToken> tokens = TokenizeAccessSql(sql);
    if (!tokens.front().Is("SELECT"))
        return std::nullopt;
    int depth = 0;
    for (std::size_t i = 1; i + 2 < tokens.size(); ++i) {
        const TAccessSqlToken& t = tokens[i];
        depth += t.IsSymbol("(") ? 1 : t.IsSymbol(")") ? -1 : 0;
        if (depth != 0 || !t.Is("INTO"))
            continue;
        const TAccessSqlToken& name = tokens[i + 1];
        if (name.Kind != TAccessSqlToken::Word && name.Kind != TAccessSqlToken::Name)
            return std::nullopt;
        if (tokens[i + 2].Is("IN"))
            throw EDbError("SELECT ... INTO another database is not supported; create the table "
                           "in this one.");
        return TSelectInto{name.Text, std::string(sql.substr(0, t.Offset)) + " " +
                                          std::string(sql.substr(tokens[i + 2].Offset))};
    }
    return std::nullopt;
}

// The column a declared type of the SQL engine's schema stands for.
std::optional<TMdbNewColumn> ColumnOfDeclared(std::string declared) {
    for (char& c : declared)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t open = declared.find('(');
    const std::string base = declared.substr(0, open);
    const int first = open == std::string::npos ? 0 : std::atoi(declared.c_str() + open + 1);
    const std::size_t comma = declared.find(',');
    const int second = comma == std::string::npos ? 0 : std::atoi(declared.c_str() + comma + 1);
    using T = TMdbColumnType;
    static const std::pair<const char*, T> kTypes[] = {
        {"BOOLEAN", T::Bool},      {"BYTE", T::Byte},        {"SMALLINT", T::Int},
        {"INTEGER", T::Long},      {"COUNTER", T::Long},     {"REAL", T::Float},
        {"DOUBLE", T::Double},     {"CURRENCY", T::Money},   {"DECIMAL", T::Numeric},
        {"DATETIME", T::DateTime}, {"TEXT", T::Text},        {"LONGTEXT", T::Memo},
        {"BLOB", T::Ole},          {"VARBINARY", T::Binary}, {"GUID", T::Guid},
    };
    for (const auto& [name, type] : kTypes) {
        if (base != name)
            continue;
        TMdbNewColumn column;
        column.Type = type;
        if (type == T::Text || type == T::Binary)
            column.Characters = static_cast<std::uint16_t>(first > 0 ? first : kMaxText);
        if (type == T::Numeric) {
            column.Precision = static_cast<std::uint8_t>(first > 0 ? first : 18);
            column.Scale = static_cast<std::uint8_t>(second);
        }
        return column;
    }
    return std::nullopt;
}

// The type of an expression column, from the values it gives: whole numbers that fit a Long
// stay Long, other numbers Double, texts Text or Memo by their length, bytes OLE.
TMdbNewColumn ColumnOfValues(sqlite3_stmt* statement, int column, bool& seen, TMdbNewColumn c) {
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL)
        return c;
    using T = TMdbColumnType;
    T wanted = T::Text;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(statement, column);
        wanted = v >= INT32_MIN && v <= INT32_MAX ? T::Long : T::Double;
    } else if (type == SQLITE_FLOAT) {
        wanted = T::Double;
    } else if (type == SQLITE_BLOB) {
        wanted = T::Ole;
    } else if (static_cast<std::size_t>(g_utf8_strlen(
                   reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                   sqlite3_column_bytes(statement, column))) > kMaxText) {
        wanted = T::Memo;
    }
    const bool number = wanted == T::Long || wanted == T::Double;
    const bool wasNumber = c.Type == T::Long || c.Type == T::Double;
    if (!seen)
        c.Type = wanted;
    else if (number && wasNumber && c.Type != wanted)
        c.Type = T::Double;
    else if (c.Type != wanted && !(wanted == T::Text && c.Type == T::Memo))
        c.Type = (c.Type == T::Ole || wanted == T::Ole)   ? T::Ole
                 : wanted == T::Memo || c.Type == T::Memo ? T::Memo
                                                          : T::Text;
    seen = true;
    return c;
}

std::string ValidColumnName(const char* name, int n) {
    const std::string text = name ? name : "";
    const bool valid =
        !text.empty() && text.find_first_of(".![]`()") == std::string::npos && text.front() != ' ';
    return valid ? text : "Expr" + std::to_string(1000 + n);
}

} // namespace

bool IsAccessStructureChange(std::string_view sql) {
    try {
        if (SplitSelectInto(sql))
            return true;
        const std::vector<TAccessSqlToken> tokens = TokenizeAccessSql(sql);
        const bool create = tokens[0].Is("CREATE");
        const std::size_t what = create && tokens[1].Is("UNIQUE") ? 2 : 1;
        return tokens.size() > what + 1 && (create || tokens[0].Is("DROP")) &&
               (tokens[what].Is("TABLE") || tokens[what].Is("INDEX"));
    } catch (const std::runtime_error&) {
        return false; // the parser names what it cannot read
    }
}

TAccessStructureChange::TAccessStructureChange(TDbConnection& connection, TMdbPageWriter& pages)
    : FConnection(connection), FPages(pages) {}

// The table takes the result's columns, typed as the SQL engine declares them or, for
// expressions, by a first pass over their values; then the rows follow.
void TAccessStructureChange::SelectInto(const std::string& table, const std::string& select) {
    TSqliteStatementPtr prepared = FConnection.Prepare(select);
    sqlite3_stmt* statement = prepared.get();
    const int count = sqlite3_column_count(statement);
    TMdbNewTable definition;
    definition.Name = table;
    std::vector<int> inferred;
    for (int i = 0; i < count; ++i) {
        const char* declared = sqlite3_column_decltype(statement, i);
        std::optional<TMdbNewColumn> column;
        if (declared)
            column = ColumnOfDeclared(declared);
        if (!column) {
            if (declared && std::string_view(declared) != "")
                throw EDbError("The column " + std::string(sqlite3_column_name(statement, i)) +
                               " of the result has a type (" + declared +
                               ") this program cannot write yet.");
            column.emplace();
            column->Characters = kMaxText;
            inferred.push_back(i);
        }
        column->Name = ValidColumnName(sqlite3_column_name(statement, i), i);
        definition.Columns.push_back(*column);
    }
    auto step = [&] {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw EDbError("SQL error: " + std::string(sqlite3_errmsg(FConnection.Sqlite())));
        return rc == SQLITE_ROW;
    };
    if (!inferred.empty()) {
        std::vector<bool> seen(inferred.size(), false);
        while (step())
            for (std::size_t k = 0; k < inferred.size(); ++k) {
                bool known = seen[k];
                auto& column = definition.Columns[static_cast<std::size_t>(inferred[k])];
                column = ColumnOfValues(statement, inferred[k], known, column);
                seen[k] = known;
            }
        sqlite3_reset(statement);
    }
    TMdbTableCreator(FPages, FConnection.SharedFile())
        .Create(definition, [&](std::vector<TMdbInput>& values) {
            if (!step())
                return false;
            values.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                values[static_cast<std::size_t>(i)] = AccessRowInput(statement, i);
            return true;
        });
}

void TAccessStructureChange::Run(const std::string& statement) {
    try {
        if (const auto into = SplitSelectInto(statement)) {
            SelectInto(into->Table, into->Select);
            return;
        }
    } catch (const EDbSqlError&) {
        throw;
    } catch (const EDbError& error) {
        throw EDbSqlError(std::string(error.what()) + " (statement: " + statement + ")", statement);
    }
    const TAccessWriteStatement parsed = ParseAccessWrite(statement);
    try {
        switch (parsed.Kind) {
        case TAccessWriteStatement::TKind::CreateTable:
            TMdbTableCreator(FPages, FConnection.SharedFile()).Create(parsed.NewTable);
            break;
        case TAccessWriteStatement::TKind::CreateIndex:
            TMdbIndexCreator(FPages, FConnection.SharedFile()).Create(parsed.Table, parsed.Index);
            break;
        case TAccessWriteStatement::TKind::DropIndex:
            TMdbIndexCreator(FPages, FConnection.SharedFile())
                .Drop(parsed.Table, parsed.Index.Name);
            break;
        case TAccessWriteStatement::TKind::DropTable:
            TMdbTableDropper(FPages, FConnection.SharedFile()).Drop(parsed.Table);
            break;
        default:
            throw EDbError("The statement does not change a table's structure.");
        }
    } catch (const EDbSqlError&) {
        throw;
    } catch (const EDbError& error) {
        throw EDbSqlError(std::string(error.what()) + " (statement: " + statement + ")", statement);
    }
}

} // namespace tabulex
