#include "dialect/OracleDBHelper.h"

namespace tabulex {

std::string TOracleDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '"', '"');
}

std::string TOracleDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                             const std::vector<std::string>& valueExpressions,
                                             const std::vector<std::string>& fieldNames,
                                             std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    return "MERGE INTO " + p.Table + " USING dual ON (" + p.KeyCond + ")\r\n" +
           "WHEN MATCHED THEN UPDATE SET " + UpsertSets(p, valueExpressions, false) + "\r\n" +
           "WHEN NOT MATCHED THEN INSERT (" + p.Names + ")\r\n" + "VALUES (" + p.Values + ")";
}

std::string TOracleDBHelper::GetStringToDateFunction(TFieldType type) const {
    switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        return "to_date";
    case ftTimeStamp:
        return "to_timestamp";
    case ftTimeStampOffset:
        return "to_timestamp_tz";
    default:
        return {};
    }
}

} // namespace tabulex
