#include "db/AccessSql.h"

namespace tabulex {

// Placeholder until the translator lands: statements pass through unchanged.
std::string TranslateAccessSql(std::string_view accessSql) {
    return std::string(accessSql);
}

void RegisterAccessFunctions(sqlite3*) {}

} // namespace tabulex
