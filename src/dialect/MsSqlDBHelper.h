#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The SQL Server dialect: bracket quoting, convert() around typed values.
class TMsSqlDBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TMsSqlDBHelper"; }
    std::string_view DBType() const override { return "MsSql"; }
    std::string QuoteName(std::string_view name) const override;
    std::string UpsertStatement(std::string_view schema, std::string_view table,
                                const std::vector<std::string>& valueExpressions,
                                const std::vector<std::string>& fieldNames,
                                std::string_view keyField) const override;
    std::string ValueExpression(std::string_view paramName,
                                std::string_view typeText) const override;
    std::string LargeObjectValueExpression(std::string_view paramName,
                                           std::string_view typeText) const override;
    bool ConvertsStringToDate() const override { return false; }
    std::string BlobTypeName() const override { return "IMAGE, VARBINARY(MAX)"; }
    std::string ClobTypeName() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }
    //! N'..' when the text holds a character outside ASCII, which a plain literal would
    //! turn into "?" under most collations.
    std::string TextLiteral(std::string_view text) const override;
    //! 0x followed by the digits.
    std::string BinaryLiteral(std::string_view hex) const override;
};

} // namespace tabulex
