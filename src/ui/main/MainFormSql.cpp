// The main window's SQL windows and table commands: "Sql Query", "Open Sql File", the recent
// SQL files, and the tree's Create Table, Drop Table and View Table Struct.

#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/Controls.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/MainForm.h"
#include "ui/main/MdiPager.h"
#include "ui/sql/SqlForm.h"
#include "ui/sql/SqlMruList.h"
#include "ui/tables/TableCommands.h"
#include "ui/viewer/TableDataModel.h"
#include "ui_TMainForm.h"

#include <QFileInfo>
#include <QMenu>

namespace tabulex::ui {

// Creates the table commands over the tree and the worker and routes the three table actions to
// them with the database. Their enabled state then follows the tree's current item, and a Recent
// Sql Files submenu goes into the File menu.
void TMainForm::BuildDatabaseCommands() {
    FTableCommands = new TTableCommands(*this, *FObjectView, *FWorker);
    connect(Action("actCreateTable"), &QAction::triggered, this,
            [this] { FTableCommands->CreateTable(FDatabase); });
    connect(Action("actDropTable"), &QAction::triggered, this,
            [this] { FTableCommands->DropTable(FDatabase); });
    connect(Action("actViewTableStruct"), &QAction::triggered, this,
            [this] { FTableCommands->ViewTableStruct(FDatabase); });
    connect(FUi->tvDB, &QTreeWidget::currentItemChanged, this, &TMainForm::UpdateTreeCommands);

    auto* recent = new QMenu("Recent Sql Files", this);
    recent->setObjectName("mnuRecentSql");
    auto* mru =
        new TSqlMruList([this](const std::string& file) { OpenSqlFileWindow(file); }, recent);
    // The recent list is rebuilt each time the submenu is about to show, and once right away so
    // that it has entries before its first opening.
    connect(recent, &QMenu::aboutToShow, mru, [mru, recent] { mru->Fill(*recent); });
    mru->Fill(*recent);
    // The submenu goes just after Open Sql. value() gives null past the end, and a null "before"
    // action appends, so the submenu still lands right after Open Sql when that is the last
    // action.
    const QList<QAction*> fileActions = FUi->mnuFile->actions();
    const auto openSql = fileActions.indexOf(Action("actOpenSql"));
    FUi->mnuFile->insertMenu(fileActions.value(openSql + 1), recent);
}

void TMainForm::UpdateTreeCommands() {
    // Drop Table and View Table Struct need a connection and a selected table. The recent SQL
    // submenu needs only the connection, and it is found by object name because no member keeps
    // it.
    const bool table = LoggedOn() && !FObjectView->SelectedTable().isEmpty();
    Action("actDropTable")->setEnabled(table);
    Action("actViewTableStruct")->setEnabled(table);
    if (QMenu* recent = findChild<QMenu*>("mnuRecentSql"))
        recent->menuAction()->setEnabled(LoggedOn());
}

// Each SQL window works on the connection of the database's logon.
TSqlForm* TMainForm::AddSqlWindow(const QString& caption) {
    auto* form = new TSqlForm(FDatabase.Logon().Connection());
    // Tables a script made or dropped show in the tree; the rows other tabs show are read
    // again.
    connect(form, &TSqlForm::DatabaseChanged, this, [this, form] {
        FObjectView->Reload();
        // Every table data model under the tab widget rereads its rows, except the model of the
        // form that sent the signal.
        for (TTableDataModel* model : FUi->pgcChild->findChildren<TTableDataModel*>())
            if (model != &form->Model())
                model->Reread();
    });
    // The pager takes ownership of the form and shows it as the new active tab.
    FPager->OpenChild(form, caption);
    return form;
}

TSqlForm* TMainForm::NewSqlWindow() {
    if (!LoggedOn())
        return nullptr;
    return AddSqlWindow(" Query");
}

TSqlForm* TMainForm::OpenSqlFileWindow(const std::string& file) {
    if (!LoggedOn())
        return nullptr;
    TSqlForm* form = AddSqlWindow(" " + QFileInfo(Q(file)).fileName());
    // The tab opens before the file is read. If LoadFile fails, that tab is closed again through
    // the pager by its index, and the caller gets null.
    if (!form->LoadFile(Q(file))) {
        FPager->CloseChild(FUi->pgcChild->indexOf(form));
        return nullptr;
    }
    return form;
}

} // namespace tabulex::ui
