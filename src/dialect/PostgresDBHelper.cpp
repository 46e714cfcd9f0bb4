/*
 * Builds SQL for PostgreSQL. An upsert is one statement: a CTE updates the keyed row and an INSERT
 * runs only if nothing was updated. Binary values use the '\x' bytea form, and string-to-date
 * conversion goes through to_timestamp read as UTC.
 */
#include "dialect/PostgresDBHelper.h"

namespace tabulex {

std::string TPostgresDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '"', '"');
}

std::string TPostgresDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                               const std::vector<std::string>& valueExpressions,
                                               const std::vector<std::string>& fieldNames,
                                               std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    // RETURNING * gives the CTE the updated rows, so NOT EXISTS lets the INSERT add a row only
    // when no row matched the key.
    return "WITH upsert AS (UPDATE " + p.Table + " SET " + UpsertSets(p, valueExpressions, false) +
           " WHERE " + p.KeyCond + " RETURNING *)\r\n" + "INSERT INTO " + p.Table + " (" + p.Names +
           ") SELECT " + p.Values + " WHERE NOT EXISTS (SELECT * FROM upsert)";
}

std::string TPostgresDBHelper::GetStringToDateFunction(TFieldType) const {
    return "to_timestamp";
}

std::string TPostgresDBHelper::BinaryLiteral(std::string_view hex) const {
    return "'\\x" + std::string(CheckedHex(hex)) + "'::bytea";
}

std::string TPostgresDBHelper::StringToDateExpression(std::string_view placeholder,
                                                      std::string_view format,
                                                      TFieldType type) const {
    // For placeholder :p and format YYYY-MM-DD HH24:MI:SS this gives (to_timestamp(:p||'
    // +00','YYYY-MM-DD HH24:MI:SS TZH') at time zone 'UTC').
    return "(" + GetStringToDateFunction(type) + "(" + std::string(placeholder) + "||' +00','" +
           std::string(format) + " TZH') at time zone 'UTC')";
}

} // namespace tabulex
