#pragma once

// The text Copy puts on the clipboard for a selection of the SQL window's grid. The rows are
// read anew by the statement, on the database worker, so that a selection over rows the grid
// does not hold copies them too.

#include "ui/sql/PanDBGrid.h"

#include <QString>
#include <string>

namespace tabulex {
class TDbConnection;
}

namespace tabulex::ui {

//! One column: its title, then each record's value, each followed by CR LF. One row: the
//! current record's values joined by TAB. One cell: the selected column's value in the
//! current record. All: the titles joined by TAB and CR LF, then every record so.
QString GridCopyText(TDbConnection& connection, const std::string& sql,
                     const TDBGridSelectOptions& selection, int currentRecord);

} // namespace tabulex::ui
