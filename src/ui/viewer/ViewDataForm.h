#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QPushButton;
class QTableView;

namespace tabulex {
class TDbConnection;
} // namespace tabulex

namespace tabulex::ui {

class TTableDataModel;

//! The rows of one statement in a grid (grdData) with their count (txtCount). The grid reads
//! rows as it scrolls, so it opens a table of any size at once. Lives as a tab of the main
//! window or, through ShowModal, as the "View Data" dialog.
class TViewDataForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewDataForm(TDbConnection& connection, QWidget* parent = nullptr);
    ~TViewDataForm() override;

    //! Runs the statement into the grid; the count is shown when countRows is set. Throws
    //! the database's error.
    void ShowStatement(const std::string& sql, bool countRows = true);
    TTableDataModel& Model() { return *FModel; }
    QTableView* Grid() const { return FGrid; }

    //! The "View Data" dialog over a statement, closed by its Close button.
    static void ShowModal(QWidget* parent, TDbConnection& connection, const std::string& sql);

signals:
    void CloseRequested();

private:
    void ShowCount(bool countRows);

    TTableDataModel* FModel;
    QTableView* FGrid;
    QLabel* FCount;
    QPushButton* FClose;
};

} // namespace tabulex::ui
