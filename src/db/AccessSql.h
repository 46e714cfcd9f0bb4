#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace tabulex {

//! Translates one Access SQL statement into the SQLite dialect, or throws a
//! std::runtime_error whose message names the construct that cannot be translated.
std::string TranslateAccessSql(std::string_view accessSql);

//! Registers the Access built-in functions (Left, Mid, IIf, Nz, DateAdd, Format...) on a
//! connection, so that translated statements can call them.
void RegisterAccessFunctions(sqlite3* db);

} // namespace tabulex
