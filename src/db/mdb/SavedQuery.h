#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabulex {

//! One row of the MSysQueries system table: one part of a saved query's definition.
struct TQueryDefRow {
    int Attribute = 0;         //!< what the row describes (type, table, column, join, where, ...)
    std::string Expression;    //!< expression text, may be empty
    int Flag = 0;              //!< meaning depends on Attribute (join type, sort direction, ...)
    std::string Name1;         //!< table name, alias or column alias, depending on Attribute
    std::string Name2;         //!< second name (join's right table, a table's alias)
    std::int32_t ObjectId = 0; //!< the query's id in MSysObjects
    std::string Order;         //!< the binary "Order" column, as raw bytes
};

//! The kind of a saved query: "Select", "Union", "Crosstab", "Append", "Update", "Delete",
//! "Make-table", "Data-definition" or "Pass-through".
std::string SavedQueryKind(const std::vector<TQueryDefRow>& rows);
//! True for the kinds that return rows (select, union, crosstab); the others change data.
bool SavedQueryReturnsRows(const std::vector<TQueryDefRow>& rows);

//! Rebuilds the Access SQL text of a saved query from its MSysQueries rows.
//! Throws std::runtime_error naming what cannot be rebuilt.
std::string BuildSavedQuerySql(const std::vector<TQueryDefRow>& rows);

} // namespace tabulex
