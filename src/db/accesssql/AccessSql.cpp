/*
 * Public entry points that hand a statement to TAccessSqlTranslator, with or without a database
 * context, and register the Access function set on a connection.
 */
#include "db/accesssql/AccessSql.h"

#include "db/accesssql/AccessFunctionRegistry.h"
#include "db/accesssql/AccessSqlTranslator.h"

namespace tabulex {

std::string TranslateAccessSql(std::string_view accessSql) {
    return TAccessSqlTranslator(accessSql).Translate();
}

std::string TranslateAccessSql(std::string_view accessSql, const TAccessSqlContext& context) {
    return TAccessSqlTranslator(accessSql, &context).Translate();
}

void RegisterAccessFunctions(sqlite3* db) {
    RegisterAccessFunctionSet(db);
}

} // namespace tabulex
