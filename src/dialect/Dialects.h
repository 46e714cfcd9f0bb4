#pragma once

#include "dialect/DBHelper.h"
#include "format/DateFormatParser.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tabulex {

//! The generic field types that describe a new table's columns, in the order of each
//! dialect's ColumnTypes.
inline constexpr std::array<std::string_view, 15> kGenericFieldTypes = {
    "integer",   "largeint", "bytes", "boolean",    "string", "datetime", "date", "time",
    "timestamp", "float",    "blob",  "widestring", "memo",   "unknown",  "guid"};
//! A dialect's column type for each generic field type; empty where it has none.
using TColumnTypes = std::array<std::string_view, kGenericFieldTypes.size()>;

//! One SQL dialect: its database type, how other texts name it, and its two units.
struct TDialect {
    std::string_view Name;         //!< the database type, e.g. "MsSql"
    std::string_view ProviderName; //!< e.g. "SQL Server"
    std::string_view Code;         //!< short code, e.g. "Sql"; empty when it has none
    std::string_view Keyword;      //!< lower-case text that names it inside a product text
    std::unique_ptr<TDBHelper> (*NewHelper)();
    std::unique_ptr<TDateFormatParser> (*NewDateParser)();
    TColumnTypes ColumnTypes;
};

//! Every dialect, in the order the program lists them.
std::span<const TDialect> Dialects();
//! The dialect of a database type or provider text (normalised first); null when unknown.
const TDialect* FindDialect(std::string_view dbType);
//! The dialects' names joined by ", ".
std::string DialectNameList();

//! A provider name or product text as a database type: the dialect whose keyword it holds
//! (any case); any other text stays as it is.
std::string NormalizeDBType(std::string_view text);
//! The provider name of a type, e.g. "SQL Server"; else the type.
std::string DBTypeProviderName(std::string_view dbType);
//! A short code ("My", "Ora", "PG", "Sql", "Mdb") as its type; else the code.
std::string ExpandDBTypeCode(std::string_view code);

//! The dialect helper of a database type or provider name; an unknown type throws
//! "Can not find class type: U<type>DBHelper.T<type>DBHelper".
std::unique_ptr<TDBHelper> NewDBHelper(std::string_view dbType);
//! The date parser of a database type or provider name; the plain parser for an empty type.
//! An unknown type throws.
std::unique_ptr<TDateFormatParser> NewDateFormatParser(std::string_view dbType);

} // namespace tabulex
