#include "db/accesssql/AccessFunctionRegistry.h"

#include "db/accesssql/AccessFunctionText.h"
#include "db/accesssql/AccessSqlFunctionMap.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace tabulex {

namespace {

void Register(sqlite3* db, const TAccessSqlFunction& f, int args) {
    const std::string name(f.SqlName);
    int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    if (f.Kind == TAccessSqlFunction::Scalar && !f.Volatile)
        flags |= SQLITE_DETERMINISTIC;
    const bool aggregate = f.Kind == TAccessSqlFunction::Aggregate;
    if (sqlite3_create_function_v2(db, name.c_str(), args, flags, nullptr,
                                   aggregate ? nullptr : f.Fn, aggregate ? f.Fn : nullptr, f.Final,
                                   nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot register " + name + ": " + sqlite3_errmsg(db));
}

// Once for each number of arguments the function takes, so that SQLite itself refuses a
// call with any other.
void Register(sqlite3* db, const TAccessSqlFunction& f) {
    if (!f.Fn) // SQLite's own, or rewritten by the translator
        return;
    if (f.MaxArgs < 0)
        return Register(db, f, -1);
    for (int args = f.MinArgs; args <= f.MaxArgs; ++args)
        Register(db, f, args);
}

} // namespace

void RegisterAccessFunctionSet(sqlite3* db) {
    if (!db)
        throw std::runtime_error("RegisterAccessFunctions: no connection");
    for (const TAccessSqlFunction& f : AccessSqlFunctions())
        Register(db, f);
    RegisterAccessTextCollation(db);
    // Translated statements write every name in double quotes and every text in single
    // quotes. Without this, a misspelt name in double quotes silently becomes a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace tabulex
