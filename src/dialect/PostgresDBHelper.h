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
    //! '\x..'::bytea.
    std::string BinaryLiteral(std::string_view hex) const override;
    //! to_timestamp read as UTC and taken back as a timestamp without zone: the session's
    //! zone never moves a time, not even one inside its daylight-saving gap.
    std::string StringToDateExpression(std::string_view placeholder, std::string_view format,
                                       TFieldType type) const override;
    int TimeFractionDigits() const override { return 6; }
};

} // namespace tabulex
