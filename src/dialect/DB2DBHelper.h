/*
 * Declares the DB2 dialect, which names itself "DB2" and overrides TDBHelper's quoting, upsert,
 * string-to-date conversion and binary literals.
 */
#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The DB2 dialect: double-quote quoting, MERGE upsert, TIMESTAMP_FORMAT.
class TDB2DBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TDB2DBHelper"; }
    std::string_view DBType() const override { return "DB2"; }
    std::string QuoteName(std::string_view name) const override;
    std::string UpsertStatement(std::string_view schema, std::string_view table,
                                const std::vector<std::string>& valueExpressions,
                                const std::vector<std::string>& fieldNames,
                                std::string_view keyField) const override;
    // Returns true, paired with GetStringToDateFunction, which gives TIMESTAMP_FORMAT whatever the
    // field type.
    bool ConvertsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType type) const override;
    //! BLOB(X'..').
    std::string BinaryLiteral(std::string_view hex) const override;
};

} // namespace tabulex
