/*
 * Keeps the single table of SQL dialects and the lookups over it. Each row, built by
 * TABULEX_DIALECT, ties a dialect name to its provider name, short code, keyword, two factory
 * functions and its column types. Outside texts are first mapped to a dialect name by
 * NormalizeDBType and then matched exactly against the names; NewDBHelper and NewDateFormatParser
 * create the dialect's objects through the row's factories and throw for unknown types.
 */
#include "dialect/Dialects.h"

#include "dialect/AccessDBHelper.h"
#include "dialect/AccessDateFormatParser.h"
#include "dialect/DB2DBHelper.h"
#include "dialect/DB2DateFormatParser.h"
#include "dialect/DBFDBHelper.h"
#include "dialect/DBFDateFormatParser.h"
#include "dialect/MsSqlDBHelper.h"
#include "dialect/MsSqlDateFormatParser.h"
#include "dialect/MysqlDBHelper.h"
#include "dialect/MysqlDateFormatParser.h"
#include "dialect/OracleDBHelper.h"
#include "dialect/OracleDateFormatParser.h"
#include "dialect/PostgresDBHelper.h"
#include "dialect/PostgresDateFormatParser.h"
#include "dialect/SqliteDBHelper.h"
#include "dialect/SqliteDateFormatParser.h"
#include "platform/Strings.h"

#include <array>
#include <stdexcept>

namespace tabulex {

namespace {

// Each instantiation is a plain function that the table can hold as a pointer; the unique_ptr<T>
// converts to unique_ptr<Base> on return.
template <class T, class Base>
std::unique_ptr<Base> Make() {
    return std::make_unique<T>();
}

// The name is used three ways: stringized as Name, pasted into T<name>DBHelper and
// T<name>DateFormatParser, and into k<name>Types, so a row needs classes and an array spelt
// exactly so.
#define TABULEX_DIALECT(name, provider, code, keyword)                                             \
    TDialect {                                                                                     \
#name, provider, code, keyword, &Make < T##name##DBHelper, TDBHelper>,                     \
            &Make < T##name##DateFormatParser, TDateFormatParser>, k##name##Types                  \
    }

// Each dialect's column types, in the order of kGenericFieldTypes.
// clang-format off
constexpr TColumnTypes kAccessTypes = {
    "integer", "number", "longbinary", "yesno", "text(255)",
    "datetime", "date", "time", "timestamp", "number",
    "longbinary", "text(255)", "memo", "text(255)", "",
};
// Entries match kGenericFieldTypes by position: here widestring is nvarchar(255), and guid is
// uniqueidentifier, the only non-empty guid entry in the table.
constexpr TColumnTypes kMsSqlTypes = {
    "int", "bigint", "binary", "bit", "varchar(255)",
    "datetime", "datetime", "datetime", "datetime", "float",
    "varbinary(MAX)", "nvarchar(255)", "varchar(MAX)", "varchar(255)", "uniqueidentifier",
};
constexpr TColumnTypes kMysqlTypes = {
    "bigint", "bigint", "binary", "boolean", "varchar(255)",
    "datetime", "date", "time", "timestamp", "float",
    "longblob", "varchar(255)", "longtext", "varchar(255)", "",
};
constexpr TColumnTypes kOracleTypes = {
    "number", "number", "blob", "number(1)", "varchar2(255)",
    "date", "date", "date", "timestamp", "number",
    "blob", "nvarchar2(255)", "clob", "varchar2(255)", "",
};
constexpr TColumnTypes kPostgresTypes = {
    "integer", "bigint", "bit(127)", "boolean", "varchar(255)",
    "timestamp", "date", "time", "timestamp", "numeric",
    "bytea", "varchar(255)", "text", "varchar(255)", "",
};
constexpr TColumnTypes kSqliteTypes = {
    "integer", "bigint", "string", "boolean", "varchar(255)",
    "datetime", "date", "time", "timestamp", "double",
    "blob", "vargraphic(255)", "text", "varchar(255)", "",
};
constexpr TColumnTypes kDBFTypes = {
    "integer", "numeric", "varchar(254)", "logical", "varchar(254)",
    "datetime", "date", "datetime", "datetime", "float",
    "blob", "varchar(254)", "memo", "varchar(254)", "",
};
constexpr TColumnTypes kDB2Types = {
    "integer", "bigint", "graphic(127)", "smallint", "varchar(255)",
    "date", "date", "time", "timestamp", "double",
    "blob", "vargraphic(255)", "blob", "varchar(255)", "",
};
// clang-format on

// Adding a dialect: its helper and date parser units, its column types, and one row here.
const TDialect DialectTable[] = {
    TABULEX_DIALECT(Access, "Access", "Mdb", ""),
    TABULEX_DIALECT(MsSql, "SQL Server", "Sql", "sql server"),
    TABULEX_DIALECT(Mysql, "MySQL", "My", "mysql"),
    TABULEX_DIALECT(Oracle, "Oracle", "Ora", ""),
    TABULEX_DIALECT(Postgres, "PostgreSQL", "PG", "postgres"),
    TABULEX_DIALECT(Sqlite, "SQLite", "", "sqlite"),
    TABULEX_DIALECT(DBF, "DBF", "", "dbf"),
    TABULEX_DIALECT(DB2, "DB2", "", ""),
};

#undef TABULEX_DIALECT

// For type Foo and role DBHelper this gives: Can not find class type: UFooDBHelper.TFooDBHelper.
[[noreturn]] void ThrowUnknown(const std::string& type, std::string_view role) {
    throw std::runtime_error("Can not find class type: U" + type + std::string(role) + ".T" + type +
                             std::string(role));
}

} // namespace

std::span<const TDialect> Dialects() {
    return DialectTable;
}

std::string NormalizeDBType(std::string_view text) {
    const std::string lower = LowerCase(text);
    // A product text such as "PostgreSQL Server" names the dialect whose keyword comes first.
    const TDialect* best = nullptr;
    std::size_t bestAt = std::string::npos;
    // Rows with an empty keyword (Access, Oracle, DB2) are never found here and match only by
    // their exact Name in FindDialect.
    for (const TDialect& dialect : DialectTable) {
        if (dialect.Keyword.empty())
            continue;
        const std::size_t at = lower.find(dialect.Keyword);
        // A missing keyword gives npos, never below bestAt, and strict < keeps the earlier row on
        // a tie. In "postgresql server", "postgres" is at 0 and "sql server" at 7, so the
        // PostgreSQL row wins.
        if (at < bestAt) {
            best = &dialect;
            bestAt = at;
        }
    }
    // Unmatched text comes back in its original case, not the lowered copy.
    return best ? std::string(best->Name) : std::string(text);
}

const TDialect* FindDialect(std::string_view dbType) {
    const std::string type = NormalizeDBType(dbType);
    // The name comparison is exact, so a text such as mssql, holding no keyword, stays unmatched
    // and gives null.
    for (const TDialect& dialect : DialectTable)
        if (dialect.Name == type)
            return &dialect;
    return nullptr;
}

std::string DialectNameList() {
    std::string list;
    for (const TDialect& dialect : DialectTable)
        list += (list.empty() ? "" : ", ") + std::string(dialect.Name);
    return list;
}

// No normalisation here: only an exact dialect name maps to its provider name.
std::string DBTypeProviderName(std::string_view dbType) {
    for (const TDialect& dialect : DialectTable)
        if (dialect.Name == dbType)
            return std::string(dialect.ProviderName);
    return std::string(dbType);
}

std::string ExpandDBTypeCode(std::string_view code) {
    // Rows without a code are skipped, so no input maps to SQLite, DBF or DB2 here.
    for (const TDialect& dialect : DialectTable)
        if (!dialect.Code.empty() && dialect.Code == code)
            return std::string(dialect.Name);
    return std::string(code);
}

std::unique_ptr<TDBHelper> NewDBHelper(std::string_view dbType) {
    if (const TDialect* dialect = FindDialect(dbType))
        return dialect->NewHelper();
    // ThrowUnknown never returns, so no return follows it; the message carries the normalised
    // type.
    ThrowUnknown(NormalizeDBType(dbType), "DBHelper");
}

std::unique_ptr<TDateFormatParser> NewDateFormatParser(std::string_view dbType) {
    // An empty text holds no keyword, normalises to empty and gets the base parser; an unknown
    // non-empty type throws as in NewDBHelper.
    if (NormalizeDBType(dbType).empty())
        return std::make_unique<TDateFormatParser>();
    if (const TDialect* dialect = FindDialect(dbType))
        return dialect->NewDateParser();
    ThrowUnknown(NormalizeDBType(dbType), "DateFormatParser");
}

} // namespace tabulex
