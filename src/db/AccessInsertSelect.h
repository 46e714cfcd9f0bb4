#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! INSERT INTO table [(columns)] SELECT ...: the rows come from a query the SQL engine runs.
struct TAccessInsertSelect {
    std::string Table;
    std::vector<std::string> Columns; //!< the named columns, empty for all in table order
    std::string Select;               //!< the query, from its SELECT on
};

//! True for INSERT INTO ... SELECT (a VALUES list is another statement).
bool IsAccessInsertSelect(std::string_view sql);

//! The parts of such a statement; std::nullopt when it is not one. Throws EDbError for an
//! INSERT ... SELECT whose table or column list cannot be read.
std::optional<TAccessInsertSelect> ParseInsertSelect(std::string_view sql);

} // namespace tabulex
