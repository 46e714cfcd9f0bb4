#pragma once

#include "ui/main/MainFormServices.h"

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace Ui {
class TMainForm;
}

namespace tabulex {
class TDBObjectFactory;
class TMemoryLogAppender;
} // namespace tabulex

namespace tabulex::ui {

class TDBObjectView;
class TDbWorker;
class TSqlForm;
class TTableCommands;
class TMDIPager;
struct TSessionKind;

//! The main window: the database's object tree on the left, the child windows as tabs on the
//! right, and the menus and tool bar that start every task. Two states, logged off and
//! logged on; the commands that need the database exist only while logged on.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(TDBObjectFactory& database, TMainFormServices services, QWidget* parent = nullptr);
    ~TMainForm() override;

    //! Closes any open connection and shows the logon dialog; true when logged on. The
    //! tree's names follow from the database worker (ObjectView's Listed).
    bool Logon();
    //! Closes the connection and every child window; true when it is closed.
    bool Logoff();
    bool LoggedOn() const;

    //! Opens the selected table's rows in a new tab; "Please select a table or view." when
    //! the tree's selection is not one.
    void ViewTableData();
    //! Starts the export wizard of a type; from the tree, with the selected object.
    void NewExportWizard(const std::string& convertType, bool fromTree);
    //! Asks for a session file of a kind and opens it in its wizard.
    void OpenSession(const TSessionKind& kind);
    //! Opens a session file in its wizard (the recent lists, a drop, the command line); when
    //! logged off, the session's source logon opens the connection first, on the worker.
    //! False when the file is refused at once (a pipe, a device, a folder).
    bool OpenSessionFile(const std::string& fileName);
    //! Session files to open once the window shows, in place of the logon dialog.
    void OpenAtStart(std::vector<std::string> files);
    //! The start-task dialog ("Select Task").
    void ShowStartTask();

    //! A new SQL window (" Query"), as a tab.
    TSqlForm* NewSqlWindow();
    //! A new SQL window over a file's text (" " + its name); null when it cannot be read.
    TSqlForm* OpenSqlFileWindow(const std::string& file);
    //! The tree's Create Table, Drop Table and View Table Struct.
    TTableCommands& TableCommands() { return *FTableCommands; }

    QAction* Action(const char* name) const;
    TDBObjectView& ObjectView() { return *FObjectView; }
    //! The one thread every piece of work on the window's connection runs on.
    TDbWorker& Worker() { return *FWorker; }
    TMDIPager& Pager() { return *FPager; }
    //! The tree's context menu and the tool bar's drop-down menus.
    QMenu* TreeMenu() const { return FTreeMenu; }
    QMenu* ExportMenu() const { return FExportMenu; }
    QMenu* SessionMenu() const { return FSessionMenu; }
    //! The kept log text that "Show Log" shows.
    QString LogText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildToolBar();
    //! The tree's table commands, the SQL windows' commands and the recent SQL files.
    void BuildDatabaseCommands();
    //! Drop Table and View Table Struct need a table selected.
    void UpdateTreeCommands();
    TSqlForm* AddSqlWindow(const QString& caption);
    void BuildMenus();
    QMenu* NewExportMenu(const char* name, bool fromTree);
    void FillRecentSessions(QMenu* menu);
    void ConnectActions();
    void ConnectHelp();
    void SetLoggedOn(bool on);
    //! The connection is open: the commands, the tree and the title follow.
    void LoggedOnNow();
    void OpenInWizard(const std::string& fileName);
    void ShowDialog(QWidget* dialog);
    void ShowDatabaseInformation();
    void ShowAbout();
    void OfferLater(const char* action, const std::function<void(QWidget*)>& run);
    bool Run(const std::function<void()>& work);
    //! Stops the connection's work and closes it, once its worker is quiet.
    void CloseConnection();

    std::unique_ptr<Ui::TMainForm> FUi;
    TDBObjectFactory& FDatabase;
    TMainFormServices FServices;
    std::shared_ptr<TDbWorker> FWorker;
    std::unique_ptr<TMemoryLogAppender> FLog;
    TMDIPager* FPager = nullptr;
    TDBObjectView* FObjectView = nullptr;
    TTableCommands* FTableCommands = nullptr;
    QMenu* FExportMenu = nullptr;
    QMenu* FSessionMenu = nullptr;
    QMenu* FTreeMenu = nullptr;
    QToolButton* FExportButton = nullptr;
    QToolButton* FSessionButton = nullptr;
    QToolButton* FTaskButton = nullptr;
    bool FShown = false;
    std::vector<std::string> FStartFiles;
};

} // namespace tabulex::ui
