#include "db/AccessSql.h"

#include "db/AccessFunctionRegistry.h"
#include "db/AccessSqlTranslator.h"

namespace tabulex {

std::string TranslateAccessSql(std::string_view accessSql) {
    return TAccessSqlTranslator(accessSql).Translate();
}

void RegisterAccessFunctions(sqlite3* db) {
    RegisterAccessFunctionSet(db);
}

} // namespace tabulex
