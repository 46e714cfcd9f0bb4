#include "dialect/SqliteDBHelper.h"

#include "platform/Strings.h"

namespace tabulex {

std::string TSqliteDBHelper::QuoteName(std::string_view name) const {
    if (name.find('[') != std::string_view::npos && IsQuotedChain(name, '[', ']', false))
        return std::string(name);
    if (name.find(']') == std::string_view::npos)
        return "[" + std::string(name) + "]";
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TSqliteDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                             const std::vector<std::string>& valueExpressions,
                                             const std::vector<std::string>& fieldNames,
                                             std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    return "INSERT OR REPLACE INTO " + p.Table + " (" + p.Names + ")\r\n" + "VALUES (" + p.Values +
           ")";
}

} // namespace tabulex
