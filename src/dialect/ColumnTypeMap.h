#pragma once

#include <string>
#include <string_view>

namespace tabulex {

struct TDialect;

//! The column type a target dialect gives each generic field type (kGenericFieldTypes); used
//! to suggest types when a new table's columns come from a known structure.
class TColumnTypeMap {
public:
    //! dbType is a database type or provider name (see FindDialect); an unknown one maps
    //! nothing.
    explicit TColumnTypeMap(std::string_view dbType);
    //! The column type for a generic type name (any letter case); a name the dialect does
    //! not know gets its "unknown" type; empty for a dialect without a map.
    std::string TypeFor(std::string_view generic) const;

private:
    const TDialect* FDialect;
};

} // namespace tabulex
