/*
 * Builds SQL for SQLite. Names are quoted with brackets, or with double quotes when a name holds
 * ']'. An upsert is INSERT OR REPLACE. A text holding carriage returns is built as literal pieces
 * joined with char(13).
 */
#include "dialect/SqliteDBHelper.h"

#include "platform/Strings.h"

namespace tabulex {

std::string TSqliteDBHelper::QuoteName(std::string_view name) const {
    // A name that already is a bracket-quoted chain is returned as it is.
    if (name.find('[') != std::string_view::npos && IsQuotedChain(name, '[', ']', false))
        return std::string(name);
    if (name.find(']') == std::string_view::npos)
        return "[" + std::string(name) + "]";
    // A name holding ']' cannot go in brackets, so it is double-quoted with each '"' doubled.
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TSqliteDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                             const std::vector<std::string>& valueExpressions,
                                             const std::vector<std::string>& fieldNames,
                                             std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    // INSERT OR REPLACE removes a row whose key clashes and inserts the new one in its place.
    return "INSERT OR REPLACE INTO " + p.Table + " (" + p.Names + ")\r\n" + "VALUES (" + p.Values +
           ")";
}

std::string TSqliteDBHelper::TextLiteral(std::string_view text) const {
    if (text.find('\r') == std::string_view::npos)
        return TDBHelper::TextLiteral(text);
    // "a\rb" becomes ('a'||char(13)||'b'). A trailing return gives an empty last literal, ''.
    std::string literal = "(";
    for (std::size_t from = 0;;) {
        const std::size_t cr = text.find('\r', from);
        // When no return is left, cr is npos and substr takes the rest of the text.
        literal += TDBHelper::TextLiteral(text.substr(from, cr - from));
        if (cr == std::string_view::npos)
            break;
        literal += "||char(13)||";
        from = cr + 1;
    }
    return literal + ")";
}

} // namespace tabulex
