#include "dialect/MysqlDBHelper.h"

#include "platform/Strings.h"

namespace tabulex {

std::string TMysqlDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '`', '`');
}

// The apostrophe is doubled rather than backslash-escaped: "''" ends no string whatever the
// server's NO_BACKSLASH_ESCAPES mode, while "\'" would end one under that mode. A carriage
// return is written as "\r": the mysql and mariadb clients drop the one ending each line
// they read, inside a literal too.
std::string TMysqlDBHelper::EscapeString(std::string_view text) const {
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "\\", "\\\\"), "'", "''"), "\r", "\\r");
}

std::string TMysqlDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                            const std::vector<std::string>& valueExpressions,
                                            const std::vector<std::string>& fieldNames,
                                            std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    return "INSERT INTO " + p.Table + " (" + p.Names + ")\r\n" + "VALUES (" + p.Values + ")\r\n" +
           "ON DUPLICATE KEY UPDATE " + UpsertSets(p, valueExpressions, false);
}

std::string TMysqlDBHelper::GetStringToDateFunction(TFieldType) const {
    return "str_to_date";
}

} // namespace tabulex
