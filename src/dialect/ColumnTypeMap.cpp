#include "dialect/ColumnTypeMap.h"

#include "dialect/Dialects.h"
#include "platform/Strings.h"

#include <array>

namespace tabulex {

namespace {

// The dialect of each column of the table below, in order.
constexpr std::array<std::string_view, 8> kDialectColumns = {
    "Access", "MsSql", "Oracle", "Mysql", "DB2", "Postgres", "Sqlite", "DBF"};

struct TRow {
    std::string_view Generic;
    std::array<std::string_view, 8> Types;
};

// clang-format off
constexpr TRow kRows[] = {
    {"integer",
     {"integer", "int", "number", "bigint",
      "integer", "integer", "integer", "integer"}},
    {"largeint",
     {"number", "bigint", "number", "bigint",
      "bigint", "bigint", "bigint", "numeric"}},
    {"bytes",
     {"longbinary", "binary", "blob", "binary",
      "graphic(127)", "bit(127)", "string", "varchar(254)"}},
    {"boolean",
     {"yesno", "bit", "number(1)", "boolean",
      "smallint", "boolean", "boolean", "logical"}},
    {"string",
     {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)",
      "varchar(255)", "varchar(255)", "varchar(255)", "varchar(254)"}},
    {"datetime",
     {"datetime", "datetime", "date", "datetime",
      "date", "timestamp", "datetime", "datetime"}},
    {"date",
     {"date", "datetime", "date", "date",
      "date", "date", "date", "date"}},
    {"time",
     {"time", "datetime", "date", "time",
      "time", "time", "time", "datetime"}},
    {"timestamp",
     {"timestamp", "datetime", "timestamp", "timestamp",
      "timestamp", "timestamp", "timestamp", "datetime"}},
    {"float",
     {"number", "float", "number", "float",
      "double", "numeric", "double", "float"}},
    {"blob",
     {"longbinary", "varbinary(MAX)", "blob", "longblob",
      "blob", "bytea", "blob", "blob"}},
    {"widestring",
     {"text(255)", "nvarchar(255)", "nvarchar2(255)", "varchar(255)",
      "vargraphic(255)", "varchar(255)", "vargraphic(255)", "varchar(254)"}},
    {"memo",
     {"memo", "varchar(MAX)", "clob", "longtext",
      "blob", "text", "text", "memo"}},
    {"unknown",
     {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)",
      "varchar(255)", "varchar(255)", "varchar(255)", "varchar(254)"}},
    {"guid",
     {"", "uniqueidentifier", "", "",
      "", "", "", ""}},
};
// clang-format on

} // namespace

TColumnTypeMap::TColumnTypeMap(std::string_view dbType) {
    const TDialect* dialect = FindDialect(dbType);
    if (!dialect)
        return;
    for (std::size_t i = 0; i < kDialectColumns.size(); ++i)
        if (kDialectColumns[i] == dialect->Name)
            FColumn = static_cast<int>(i);
}

std::string TColumnTypeMap::TypeFor(std::string_view generic) const {
    if (FColumn < 0)
        return {};
    const std::string name = LowerCase(generic);
    const auto column = static_cast<std::size_t>(FColumn);
    for (const auto& row : kRows)
        if (row.Generic == name && !row.Types[column].empty())
            return std::string(row.Types[column]);
    for (const auto& row : kRows)
        if (row.Generic == "unknown")
            return std::string(row.Types[column]);
    return {};
}

} // namespace tabulex
