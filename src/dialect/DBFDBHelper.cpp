/*
 * Gives DBF names bracket quoting through the shared QuoteWith, and writes checked hexadecimal
 * digits as a plain quoted text.
 */
#include "dialect/DBFDBHelper.h"

namespace tabulex {

std::string TDBFDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '[', ']');
}

std::string TDBFDBHelper::BinaryLiteral(std::string_view hex) const {
    return "'" + std::string(CheckedHex(hex)) + "'";
}

} // namespace tabulex
