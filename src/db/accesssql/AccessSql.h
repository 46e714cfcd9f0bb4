#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace tabulex {

//! Translates one Access SQL statement into the SQLite dialect, or throws a
//! std::runtime_error whose message names the construct that cannot be translated.
//! Statements that change data fail with "The Access database is opened read-only: ...".
//! Several statements separated by ';' are translated one by one and joined with ";\n".
std::string TranslateAccessSql(std::string_view accessSql);

//! Registers the Access built-in functions (Left, Mid, IIf, Nz, DateAdd, Format...) and the
//! "access_text" collation (case-insensitive, as Access compares text) on a connection, so
//! that translated statements can call them. Also turns off SQLite's reading of an unknown
//! "name" as a text, since translated statements quote every name that way.
void RegisterAccessFunctions(sqlite3* db);

} // namespace tabulex
