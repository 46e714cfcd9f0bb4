#pragma once

struct sqlite3;

namespace tabulex {

//! Registers every access_* function and aggregate that translated statements call, and the
//! "access_text" collation (Unicode, case-insensitive, as Access compares text).
//! Throws std::runtime_error when SQLite refuses one.
void RegisterAccessFunctionSet(sqlite3* db);

} // namespace tabulex
