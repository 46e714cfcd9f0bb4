#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;

namespace tabulex {

struct TAccessSqlFunction;

//! The text functions (Left, Mid, InStr, Replace, Like, &, ...).
std::span<const TAccessSqlFunction> AccessTextFunctions();
//! Registers the "access_text" collation: text compared as Access compares it.
void RegisterAccessTextCollation(sqlite3* db);

//! Access's Like, case-insensitive: * any run, ? one character, # one digit,
//! [abc], [a-z] and [!abc] one character of (or not of) a list. Throws std::runtime_error
//! for a malformed pattern.
bool AccessLike(std::string_view value, std::string_view pattern);

//! Compares two texts in the General sort order, as Access compares text (<0, 0, >0).
int CompareAccessText(std::string_view a, std::string_view b);

//! The UTF-8 text of one Windows-1252 byte (Chr), and the byte of a character (Asc, '?' when
//! the code page lacks it).
std::string Windows1252Char(int code);
int Windows1252Code(std::uint32_t codePoint);

} // namespace tabulex
