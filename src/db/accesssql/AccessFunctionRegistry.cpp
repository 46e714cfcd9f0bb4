#include "db/accesssql/AccessFunctionRegistry.h"

#include "db/accesssql/AccessFunctionCalendar.h"
#include "db/accesssql/AccessFunctionFormat.h"
#include "db/accesssql/AccessFunctionNumber.h"
#include "db/accesssql/AccessFunctionText.h"

#include <sqlite3.h>
#include <stdexcept>

namespace tabulex {

void RegisterAccessFunctionSet(sqlite3* db) {
    if (!db)
        throw std::runtime_error("RegisterAccessFunctions: no connection");
    RegisterAccessTextFunctions(db);
    RegisterAccessNumberFunctions(db);
    RegisterAccessDateFunctions(db);
    RegisterAccessFormatFunction(db);
    // Translated statements write every name in double quotes and every text in single
    // quotes. Without this, a misspelt name in double quotes silently becomes a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace tabulex
