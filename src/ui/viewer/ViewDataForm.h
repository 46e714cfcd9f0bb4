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

//! The rows of one statement in a grid (grdData) with their count (txtCount). The rows are
//! read on the connection's database worker as the grid scrolls, so it opens a table of any
//! size at once; a failure shows where the count does. Lives as a tab of the main window or,
//! through ShowModal, as the "View Data" dialog.
class TViewDataForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewDataForm(TDbConnection& connection, QWidget* parent = nullptr);
    ~TViewDataForm() override;

    //! Starts the statement into the grid; the count is shown when countRows is set and it
    //! is known.
    void ShowStatement(const std::string& sql, bool countRows = true);
    TTableDataModel& Model() { return *FModel; }
    QTableView* Grid() const { return FGrid; }

    //! The "View Data" dialog over a statement, closed by its Close button.
    static void ShowModal(QWidget* parent, TDbConnection& connection, const std::string& sql);

signals:
    void CloseRequested();

private:
    void FitColumns();
    void ShowError(const QString& message);

    TTableDataModel* FModel;
    QTableView* FGrid;
    QLabel* FCount;
    QPushButton* FClose;
};

} // namespace tabulex::ui
