/*
 * Builds SQL for MySQL: names are quoted with back-quotes, text goes through EscapeString, and an
 * upsert is written as INSERT with ON DUPLICATE KEY UPDATE.
 */
#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The MySQL dialect: back-quote quoting, backslash escapes, str_to_date.
class TMysqlDBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TMysqlDBHelper"; }
    std::string_view DBType() const override { return "Mysql"; }
    std::string QuoteName(std::string_view name) const override;
    std::string EscapeString(std::string_view text) const override;
    std::string UpsertStatement(std::string_view schema, std::string_view table,
                                const std::vector<std::string>& valueExpressions,
                                const std::vector<std::string>& fieldNames,
                                std::string_view keyField) const override;
    // String values are turned into dates on the server by the function that
    // GetStringToDateFunction returns, str_to_date.
    bool ConvertsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType type) const override;
    std::string ClobTypeName() const override { return "TEXT"; }
    // Times keep six fraction digits, microseconds.
    int TimeFractionDigits() const override { return 6; }
};

} // namespace tabulex
