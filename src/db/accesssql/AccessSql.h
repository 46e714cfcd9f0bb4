#pragma once

#include "platform/Strings.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tabulex {

//! One column of a crosstab query: a value of its PIVOT expression.
struct TPivotValue {
    std::string Literal; //!< the value as an SQLite literal ('text', 12, NULL)
    std::string Heading; //!< the column's name, as Access shows the value ("<>" for Null)
};

//! What a translation may need to know of the database.
struct TAccessSqlContext {
    //! Names that are parameters though no PARAMETERS clause declares them: Access asks for a
    //! value for every name that is neither a column nor an alias.
    std::vector<std::string> ImplicitParameters;
    //! When set, receives the names a PARAMETERS clause declares, in its order.
    std::vector<std::string>* DeclaredParameters = nullptr;
    //! Runs an SQLite SELECT of one column and gives its rows; a crosstab query needs it,
    //! because its columns come from the data.
    std::function<std::vector<TPivotValue>(const std::string& sqliteSql)> PivotValues;
    //! When set, receives an SQLite SELECT with the result columns of the (first) query, each
    //! replaced by what its type comes from: a column stays itself, Min/Max/First/Last of a
    //! column becomes that column, an expression of a known type becomes NULL named
    //! kAccessTypeMarker + the declared type ("DATETIME"), any other expression NULL. Only
    //! prepared, never run: SQLite's declared type of each column is the result's type.
    std::string* TypeProbe = nullptr;
};

//! Starts the name of a type-probe column that names its type instead of having one.
inline constexpr char kAccessTypeMarker = '\x01';

//! Translates one Access SQL statement into the SQLite dialect, or throws a
//! std::runtime_error whose message names the construct that cannot be translated.
//! Statements that change data fail with "The Access database is opened read-only: ...".
//! Several statements separated by ';' are translated one by one and joined with ";\n".
std::string TranslateAccessSql(std::string_view accessSql);
//! The same, with what the statement needs of the database: implicit parameters and the
//! columns of a crosstab. A parameter becomes a call of access_parameter(name, type), which
//! takes its value from the connection when the statement runs.
std::string TranslateAccessSql(std::string_view accessSql, const TAccessSqlContext& context);

//! Registers the Access built-in functions (Left, Mid, IIf, Nz, DateAdd, Format...) and the
//! "access_text" collation (case-insensitive, as Access compares text) on a connection, so
//! that translated statements can call them. Also turns off SQLite's reading of an unknown
//! "name" as a text, since translated statements quote every name that way.
void RegisterAccessFunctions(sqlite3* db);

//! Values given for the parameters of queries, by name (letter case ignored). Values of the
//! command line win over those of a session.
struct TAccessParameterValues {
    TNameValueList CommandLine;
    TNameValueList Session;
    //! The value given for name; null when none was given.
    const std::string* Find(std::string_view name) const;
};

//! Registers access_parameter(name, type), which gives the value of a parameter from values
//! (kept by the caller for the connection's life), typed as declared, and fails naming the
//! parameter when it has no value.
void RegisterAccessParameters(sqlite3* db, const TAccessParameterValues* values);

} // namespace tabulex
