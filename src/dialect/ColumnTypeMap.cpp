/*
 * Maps a generic field type to a dialect's column type by finding its index in kGenericFieldTypes
 * and taking the entry at the same index in the dialect's ColumnTypes.
 */
#include "dialect/ColumnTypeMap.h"

#include "dialect/Dialects.h"
#include "platform/Strings.h"

#include <algorithm>

namespace tabulex {

TColumnTypeMap::TColumnTypeMap(std::string_view dbType) : FDialect(FindDialect(dbType)) {}

std::string TColumnTypeMap::TypeFor(std::string_view generic) const {
    if (!FDialect)
        return {};
    // Relies on ColumnTypes being in the same order as kGenericFieldTypes.
    auto typeOf = [this](std::string_view name) -> std::string_view {
        auto at = std::find(kGenericFieldTypes.begin(), kGenericFieldTypes.end(), name);
        return at == kGenericFieldTypes.end()
                   ? std::string_view()
                   : FDialect
                         ->ColumnTypes[static_cast<std::size_t>(at - kGenericFieldTypes.begin())];
    };
    std::string_view type = typeOf(LowerCase(generic));
    // An unknown name or an empty dialect entry falls back to the dialect's "unknown" type.
    return std::string(type.empty() ? typeOf("unknown") : type);
}

} // namespace tabulex
