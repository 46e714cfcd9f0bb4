#include "dialect/DBFDBHelper.h"

namespace tabulex {

std::string TDBFDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '[', ']');
}

} // namespace tabulex
