#include "db/AccessInsertSelect.h"

#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "db/accesssql/AccessSqlLexer.h"
#include "platform/Strings.h"

#include <stdexcept>
#include <vector>

namespace tabulex {

namespace {

using TToken = TAccessSqlToken;

bool IsName(const TToken& token) {
    return token.Kind == TToken::Word || token.Kind == TToken::Name;
}

[[noreturn]] void Unreadable() {
    throw EDbError("The INSERT statement cannot be read; write it as INSERT INTO table "
                   "[(column, ...)] SELECT ...");
}

} // namespace

bool IsAccessInsertSelect(std::string_view sql) {
    if (FirstSqlKeyword(sql) != "INSERT")
        return false;
    try {
        return ParseInsertSelect(sql).has_value();
    } catch (const EDbError&) {
        return true; // one of ours, refused with the reason when it runs
    }
}

std::optional<TAccessInsertSelect> ParseInsertSelect(std::string_view sql) {
    std::vector<TToken> tokens;
    try {
        tokens = TokenizeAccessSql(sql);
    } catch (const std::runtime_error& error) {
        throw EDbError(error.what());
    }
    // The list ends with its End token, so looking one past any other token is safe.
    std::size_t at = 0;
    if (!tokens[at].Is("INSERT") || !tokens[++at].Is("INTO") || !IsName(tokens[++at]))
        return std::nullopt;
    TAccessInsertSelect insert;
    insert.Table = tokens[at++].Text;
    // A parenthesis opens the column list, unless it opens the query itself.
    if (tokens[at].IsSymbol("(") && !tokens[at + 1].Is("SELECT")) {
        do {
            if (!IsName(tokens[++at]))
                Unreadable();
            insert.Columns.push_back(tokens[at++].Text);
        } while (tokens[at].IsSymbol(","));
        if (!tokens[at++].IsSymbol(")"))
            Unreadable();
    }
    if (!tokens[at].Is("SELECT") && !(tokens[at].IsSymbol("(") && tokens[at + 1].Is("SELECT")))
        return std::nullopt;
    std::string_view select = Trim(sql.substr(tokens[at].Offset));
    while (!select.empty() && select.back() == ';')
        select = Trim(select.substr(0, select.size() - 1));
    insert.Select = std::string(select);
    return insert;
}

} // namespace tabulex
