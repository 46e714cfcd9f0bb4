#include "db/AccessSql.h"

#include "db/AccessFunctionRegistry.h"
#include "db/AccessSqlLexer.h"
#include "db/AccessSqlTranslator.h"

namespace tabulex {

std::string TranslateAccessSql(std::string_view accessSql) {
    return TAccessSqlTranslator(accessSql).Translate();
}

std::vector<std::string> SplitAccessSqlStatements(std::string_view script) {
    std::vector<std::string> statements;
    std::size_t start = 0;
    auto add = [&](std::size_t end) {
        std::string_view text = script.substr(start, end - start);
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return;
        text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        statements.emplace_back(text);
    };
    for (const TAccessSqlToken& token : TokenizeAccessSql(script)) {
        if (token.IsSymbol(";")) {
            add(token.Offset);
            start = token.Offset + 1;
        }
    }
    add(script.size());
    return statements;
}

void RegisterAccessFunctions(sqlite3* db) {
    RegisterAccessFunctionSet(db);
}

} // namespace tabulex
