#pragma once

#include "source/DBDictionary.h"

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QTableWidget;

namespace Ui {
class TCreateTableDlg;
}

namespace tabulex {
class TTableCreator;
}

namespace tabulex::ui {

//! The Create Table dialog: the new table's columns and indexes, checked as the table creator
//! requires, and the SQL it would run. In view-only mode it shows a table's structure and OK
//! just closes.
class TCreateTableDlg : public QDialog {
    Q_OBJECT
public:
    //! Columns of grdColumns and grdIndexes.
    enum TColumn { colName, colType, colDefault, colNotNull, colPrimaryKey, colAutoIncrement };
    enum TIndexColumn { idxName, idxColumns, idxType };

    TCreateTableDlg(TTableCreator& creator, bool viewOnly, QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    //! The schema box, shown only when there are schemas.
    void SetSchemas(const std::vector<std::string>& schemas, const std::string& current);
    //! Shows a table's structure (names cleaned as the creator does).
    void Fill(const TTableInfo& info);

    //! Adds a column after the selected one (first when there is none); its row.
    int InsertColumn();
    void DeleteColumn();
    int InsertIndex();
    void DeleteIndex();
    //! Sets a column's cells (for filling and for tests).
    void SetColumn(int row, const QString& name, const QString& type, bool notNull, bool key);
    void SetIndex(int row, const QString& name, const QString& columns, const QString& kind);

    //! Checks the form; on the first problem shows its message, focuses the place and gives
    //! false.
    bool Validate();
    //! The form as a new table's description.
    TTableInfo TableInfo() const;
    //! "View SQL" (true) or "View Form" (false).
    void ShowSql(bool sql);
    bool ViewOnly() const { return FViewOnly; }

signals:
    //! OK in the editable dialog, after the form checked out.
    void CreateRequested(const TTableInfo& info);

private:
    void BuildGrids();
    void BuildViewButton();
    QComboBox* TypeBox(int row) const;
    QComboBox* KindBox(int row) const;
    QString Cell(const QTableWidget* grid, int row, int column) const;
    bool Checked(int row, int column) const;
    void NotNullChanged(int row);
    void FieldTypeChosen(int index);
    void Ok();
    bool Fail(const QString& message, QWidget* focus, int row = -1, int column = -1);
    bool ValidateTableName();
    bool ValidateColumns();
    bool ValidateIndexes();

    std::unique_ptr<Ui::TCreateTableDlg> FUi;
    TTableCreator& FCreator;
    bool FViewOnly;
};

} // namespace tabulex::ui
