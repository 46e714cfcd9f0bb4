// The Create Table dialog's checks, in the order the user meets them: the table name, each
// column from the first, each index.

#include "platform/Strings.h"
#include "source/TableCreator.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/tables/CreateTableDlg.h"
#include "ui_TCreateTableDlg.h"

#include <QComboBox>
#include <QTableWidget>

namespace tabulex::ui {

namespace {

// Grid rows count from zero but messages count from one, so row 0 is reported as "1".
QString RowNumber(int row) {
    return QString::number(row + 1);
}

} // namespace

// Always gives false, so a check can end with "return Fail(...)". With a grid and a row of 0 or
// more, the offending cell becomes current before focus moves there. The default row of -1 skips
// that step, as for the table name edit.
bool TCreateTableDlg::Fail(const QString& message, QWidget* focus, int row, int column) {
    TUiMessages::Show(this, message);
    if (auto* grid = qobject_cast<QTableWidget*>(focus); grid && row >= 0)
        grid->setCurrentCell(row, column);
    focus->setFocus();
    return false;
}

bool TCreateTableDlg::Validate() {
    // The && stops at the first group that fails, so only one message is shown per OK.
    return ValidateTableName() && ValidateColumns() && ValidateIndexes();
}

bool TCreateTableDlg::ValidateTableName() {
    // The name is trimmed first, so a name of only spaces counts as empty.
    const std::string name(Trim(S(FUi->edtTableName->text())));
    if (name.empty())
        return Fail("Please input Table Name", FUi->edtTableName);
    // An empty result means the name is acceptable; otherwise the creator's text becomes the
    // message. Table names are limited by MaxTableNameLength, while columns and indexes use
    // MaxNameLength.
    const std::string problem =
        FCreator.NameProblem(name, "Table Name", FCreator.MaxTableNameLength);
    if (!problem.empty())
        return Fail(Q(problem), FUi->edtTableName);
    return true;
}

bool TCreateTableDlg::ValidateColumns() {
    QTableWidget* grid = FUi->grdColumns;
    if (grid->rowCount() == 0) {
        // Switching to the Columns tab first makes the grid that gets focus visible.
        FUi->pgcDesign->setCurrentWidget(FUi->tabColumns);
        return Fail("No Field, Please add", grid);
    }
    std::vector<std::string> names;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const std::string name(Trim(S(Cell(grid, row, colName))));
        if (name.empty())
            return Fail("Please input Field Name, Row: " + RowNumber(row), grid, row, colName);
        const std::string problem =
            FCreator.NameProblem(name, "Field Name", FCreator.MaxNameLength);
        if (!problem.empty())
            return Fail(Q(problem) + " Row: " + RowNumber(row), grid, row, colName);
        // A row whose type cell holds no combo box counts as having no type.
        const QString type = TypeBox(row) ? TypeBox(row)->currentText() : QString();
        if (type.trimmed().isEmpty())
            return Fail("Please select Data Type, Row: " + RowNumber(row), grid, row, colType);
        // A type is refused as a key when it matches any entry of the creator's NotInPrimaryKey
        // list by SameText. The key box is cleared before the message is shown.
        if (Checked(row, colPrimaryKey))
            for (const std::string& refused : FCreator.NotInPrimaryKey)
                if (SameText(refused, S(type))) {
                    grid->item(row, colPrimaryKey)->setCheckState(Qt::Unchecked);
                    return Fail("can not set primary key to data type " + type, grid, row,
                                colPrimaryKey);
                }
        // Each name is compared with every earlier accepted name. If rows 0 and 2 both hold "id",
        // the message reads "at row 1 and row 3".
        for (std::size_t earlier = 0; earlier < names.size(); ++earlier)
            if (SameText(names[earlier], name))
                return Fail("Duplicate column name \"" + Q(name) + "\" at row " +
                                RowNumber(static_cast<int>(earlier)) + " and row " + RowNumber(row),
                            grid, row, colName);
        // Any failure returns at once, so names always holds exactly the rows before this one.
        names.push_back(name);
    }
    return true;
}

bool TCreateTableDlg::ValidateIndexes() {
    QTableWidget* grid = FUi->grdIndexes;
    std::vector<std::string> names;
    // Every index failure brings the Indexes tab to the front before focusing the grid.
    auto fail = [&](const QString& message, int row, int column) {
        FUi->pgcDesign->setCurrentWidget(FUi->tabIndexes);
        return Fail(message, grid, row, column);
    };
    // An empty index grid passes, because indexes are optional.
    for (int row = 0; row < grid->rowCount(); ++row) {
        const std::string name(Trim(S(Cell(grid, row, idxName))));
        if (name.empty())
            return fail("Please input Index Name, Row: " + RowNumber(row), row, idxName);
        const std::string problem =
            FCreator.NameProblem(name, "Index Name", FCreator.MaxNameLength);
        if (!problem.empty())
            return fail(Q(problem) + " Row: " + RowNumber(row), row, idxName);
        // Only blank text is refused here; the names it lists are not matched against the column
        // grid.
        if (Cell(grid, row, idxColumns).trimmed().isEmpty())
            return fail("Please input Columns, Row: " + RowNumber(row), row, idxColumns);
        for (std::size_t earlier = 0; earlier < names.size(); ++earlier)
            if (SameText(names[earlier], name))
                return fail("Duplicate index name \"" + Q(name) + "\" at row " +
                                RowNumber(static_cast<int>(earlier)) + " and row " + RowNumber(row),
                            row, idxName);
        names.push_back(name);
    }
    return true;
}

} // namespace tabulex::ui
