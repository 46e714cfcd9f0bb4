#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The PostgreSQL dialect: double-quote quoting, CTE upsert, to_timestamp.
class TPostgresDBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TPostgresDBHelper"; }
    std::string_view DBType() const override { return "Postgres"; }
    std::string QuoteName(std::string_view name) const override;
    std::string UpsertStatement(std::string_view schema, std::string_view table,
                                const std::vector<std::string>& valueExpressions,
                                const std::vector<std::string>& fieldNames,
                                std::string_view keyField) const override;
    bool ConvertsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType type) const override;
    std::string BlobTypeName() const override { return "BYTEA"; }
    std::string ClobTypeName() const override { return "TEXT"; }
};

} // namespace tabulex
