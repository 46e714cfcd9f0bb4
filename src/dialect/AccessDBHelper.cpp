/*
 * Access SQL spellings: bracketed names, a top-n row limit and 0x binary constants.
 */
#include "dialect/AccessDBHelper.h"

namespace tabulex {

std::string TAccessDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '[', ']');
}

// Puts "top n" after the first lowercase "select": "select a from t" with 5 gives "select top 5 a
// from t". Without a "select", only the prefix is returned.
std::string TAccessDBHelper::TopRows(std::string_view sql, int rowCount) const {
    const std::string top = "select top " + std::to_string(rowCount);
    const size_t at = sql.find("select");
    if (at == std::string_view::npos)
        return top;
    return top + std::string(sql.substr(at + 6));
}

std::string TAccessDBHelper::BinaryLiteral(std::string_view hex) const {
    return "0x" + std::string(CheckedHex(hex));
}

} // namespace tabulex
