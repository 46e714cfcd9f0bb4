#pragma once

#include "dialect/DBHelper.h"

namespace tabulex {

//! The SQLite dialect: bracket quoting, INSERT OR REPLACE.
class TSqliteDBHelper : public TDBHelper {
public:
    std::string_view ClassName() const override { return "TSqliteDBHelper"; }
    std::string_view DBType() const override { return "Sqlite"; }
    //! Brackets as a rule; SQLite cannot escape "]" inside brackets, so a name holding one
    //! is written between double quotes instead.
    std::string QuoteName(std::string_view name) const override;
    std::string UpsertStatement(std::string_view schema, std::string_view table,
                                const std::vector<std::string>& valueExpressions,
                                const std::vector<std::string>& fieldNames,
                                std::string_view keyField) const override;
    bool ConvertsStringToDate() const override { return false; }
    //! A carriage return stands as char(13) between the pieces of the text: the sqlite3
    //! shell drops the one ending each line it reads, inside a literal too.
    std::string TextLiteral(std::string_view text) const override;
};

} // namespace tabulex
