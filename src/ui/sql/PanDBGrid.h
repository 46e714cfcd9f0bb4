#pragma once

#include <QTableView>

namespace tabulex::ui {

//! What the grid's clicks have selected: a column by its title, a row by its record number,
//! a cell, or everything by the top-left corner.
struct TDBGridSelectOptions {
    enum TMode { None, OneColumn, OneRow, OneCell, All };
    TMode Mode = None;
    int Column = -1; //!< the selected column, -1 when not in use
    int Record = -1; //!< the selected record (0 for the first), -1 when not in use
};

//! The SQL window's result grid: record numbers in the indicator column, which widens with
//! their digits, and the selection modes its clicks choose.
class TPanDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPanDBGrid(QWidget* parent = nullptr);

    const TDBGridSelectOptions& Selection() const { return FSelection; }
    //! The record the cursor stands on (0 for the first), -1 without rows.
    int CurrentRecord() const;
    //! Narrows every column wider than the maximum.
    void CapColumns(int maximum);
    //! Widens the indicator to fit the highest record number: the font size times its digits
    //! plus 11 pixels, when that is more than it has (at least 30).
    void FitIndicator();
    //! Stores the text of a cell editor still open, as leaving the cell would.
    void CommitEdit();
    //! Forgets the selection (a new result).
    void ResetSelection();

    void SelectColumn(int column);
    void SelectRecord(int record);
    void SelectCell(int record, int column);
    void SelectEverything();

signals:
    //! A cell was clicked (after the selection followed).
    void CellClicked(int record, int column);

private:
    TDBGridSelectOptions FSelection;
};

} // namespace tabulex::ui
