#include "dialect/MsSqlDBHelper.h"

namespace tabulex {

std::string TMsSqlDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '[', ']');
}

std::string TMsSqlDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                            const std::vector<std::string>& valueExpressions,
                                            const std::vector<std::string>& fieldNames,
                                            std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    return "if not exists (select 1 from " + p.Table + " where " + p.KeyCond + ")\r\n\t" +
           "insert into " + p.Table + " (" + p.Names + ") values (" + p.Values + ")\r\n" +
           "else\r\n\t" + "update " + p.Table + " set " + UpsertSets(p, valueExpressions, true) +
           " where " + p.KeyCond;
}

std::string TMsSqlDBHelper::ValueExpression(std::string_view paramName,
                                            std::string_view typeText) const {
    return "convert(" + std::string(typeText) + ",:" + std::string(paramName) + ")";
}

std::string TMsSqlDBHelper::LargeObjectValueExpression(std::string_view paramName,
                                                       std::string_view typeText) const {
    return ValueExpression(paramName, typeText);
}

} // namespace tabulex
