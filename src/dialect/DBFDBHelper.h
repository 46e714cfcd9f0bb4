#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The DBF dialect: bracket quoting, no upsert.
class TDBFDBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TDBFDBHelper"; }
    std::string_view DBType() const override { return "DBF"; }
    std::string QuoteName(std::string_view name) const override;
    bool ConvertsStringToDate() const override { return false; }
    std::string BlobTypeName() const override { return "General"; }
    std::string ClobTypeName() const override { return "Memo"; }
    //! The digits as text: a DBF table has no binary column that a statement could fill.
    std::string BinaryLiteral(std::string_view hex) const override;
    int TimeFractionDigits() const override { return 3; }
};

} // namespace tabulex
