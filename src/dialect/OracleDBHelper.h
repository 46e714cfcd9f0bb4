#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The Oracle dialect: double-quote quoting, MERGE upsert, to_date by field type.
class TOracleDBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TOracleDBHelper"; }
    std::string_view DBType() const override { return "Oracle"; }
    std::string QuoteName(std::string_view name) const override;
    std::string UpsertStatement(std::string_view schema, std::string_view table,
                                const std::vector<std::string>& valueExpressions,
                                const std::vector<std::string>& fieldNames,
                                std::string_view keyField) const override;
    std::string CurrentDateWord() const override { return "sysdate"; }
    bool ConvertsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType type) const override;
    //! A text longer than a literal may be (4,000 bytes) as TO_CLOB pieces joined by "||".
    std::string TextLiteral(std::string_view text) const override;
    //! HEXTORAW('..'); longer data as TO_BLOB pieces joined by "||".
    std::string BinaryLiteral(std::string_view hex) const override;
};

} // namespace tabulex
