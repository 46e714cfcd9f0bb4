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
};

} // namespace tabulex
