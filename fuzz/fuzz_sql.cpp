// Access SQL translation must never crash or hang on any text: a statement it cannot take is
// refused with a message.
#include "db/DbSqlText.h"
#include "db/accesssql/AccessSql.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        tabulex::TranslateAccessSql(text);
    } catch (const std::runtime_error&) {
    }
    for (const std::string& statement : tabulex::SplitSqlStatements(text))
        tabulex::FirstSqlKeyword(statement);
    return 0;
}
