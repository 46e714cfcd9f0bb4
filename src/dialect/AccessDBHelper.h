#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The Access dialect: bracket quoting, "select top n", no upsert.
class TAccessDBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TAccessDBHelper"; }
    std::string_view DBType() const override { return "Access"; }
    std::string QuoteName(std::string_view name) const override;
    bool ConvertsStringToDate() const override { return false; }
    std::string TopRows(std::string_view sql, int rowCount) const override;
    std::string BlobTypeName() const override { return "OLE Object"; }
    std::string ClobTypeName() const override { return "Memo"; }
    //! 0x followed by the digits, the binary constant of Access SQL.
    std::string BinaryLiteral(std::string_view hex) const override;
};

} // namespace tabulex
