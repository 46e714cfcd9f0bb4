#pragma once

// Writing a result grid's edited cells back to the table they came from: which columns of a
// statement's result can be edited, and the UPDATE statement that stores one row's edits.

#include "model/FieldType.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulex {

class TDbConnection;

//! Where a result's columns come from. Editable when they all read one table whose primary
//! key (or, without one, a unique index) is among them and holds whole numbers or text.
struct TRowEditTarget {
    std::string Table;                //!< empty when the result cannot be edited
    std::string Reason;               //!< why not, when Table is empty
    std::vector<std::string> Columns; //!< per result column: the table's column, "" if computed
    std::vector<TFieldType> Types;    //!< per result column
    std::vector<int> Key;             //!< the result columns that find a row

    bool Editable() const { return !Table.empty(); }
    bool EditableColumn(int column) const;
};

//! Finds where the columns of an Access SELECT come from. Throws the database's error when
//! the statement cannot be prepared.
TRowEditTarget RowEditTarget(TDbConnection& connection, std::string_view accessSql);

//! One row's edits: the key values as the grid shows them (before any edit), and the new
//! texts by result column; an empty text stores Null, as clearing a cell does in Access.
struct TRowEdit {
    std::vector<std::string> KeyValues;
    std::vector<std::pair<int, std::string>> Cells;
};

//! The Access UPDATE statement that stores the edits. Values become literals of their
//! column's type; a text that is no value of that type is refused (EDbError naming the
//! column and the text), so nothing typed into a cell can change what the statement does.
std::string RowUpdateStatement(const TRowEditTarget& target, const TRowEdit& edit);

//! An Access literal of a column's type for a text typed into a cell ("" gives Null).
std::string AccessLiteral(TFieldType type, std::string_view text, std::string_view column);

} // namespace tabulex
