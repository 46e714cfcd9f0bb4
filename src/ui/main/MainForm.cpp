/*
 * Builds the main window's menus, tool bar and database object tree, and binds each command either
 * to a service from TMainFormServices or to a built-in fallback; a command with neither is hidden.
 * Logging on and off goes through the shared TDBLogon connection: SetLoggedOn enables the
 * dependent commands, and LoggedOnNow loads the dictionary into the object view. Session files
 * come from OpenAtStart at the first show, from the recent menus or from a drop, and may log on
 * from the file on the database worker before the wizard opens. Service calls go through Run,
 * which turns exceptions into messages.
 */
#include "ui/main/MainForm.h"

#include "db/DbConnection.h"
#include "log/Log.h"
#include "log/LogFiles.h"
#include "platform/InputFile.h"
#include "source/DBDictionary.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/UniDBDictionary.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/logon/AccessLogonForm.h"
#include "ui/main/DBInfoDlg.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/MdiPager.h"
#include "ui/main/SessionKinds.h"
#include "ui/main/StartTaskDlg.h"
#include "ui/run/DbWorker.h"
#include "ui/viewer/TextViewers.h"
#include "ui/viewer/ViewDataForm.h"
#include "ui_TMainForm.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <tuple>

// The icon lives in the static library, which the linker would leave out unless asked for.
static void InitResources() {
    Q_INIT_RESOURCE(tabulex);
}

namespace tabulex::ui {

namespace {

//! The four export commands: action, convert type, in the order of the menus.
constexpr std::pair<const char*, const char*> kExports[] = {
    {"actTableToFile", "TableToSelectFile"},
    {"actQueryToFile", "QueryToSelectFile"},
    {"actTablesToFiles", "TableSetToSelectFileSet"},
    {"actTablesToFile", "TableSetToSelectFile"},
};

//! The actions a logon enables and a logoff disables again.
constexpr const char* kLoggedOnActions[] = {"actLogoff",
                                            "actTableToFile",
                                            "actQueryToFile",
                                            "actTablesToFiles",
                                            "actTablesToFile",
                                            "actTableToFileSession",
                                            "actQueryToFileSession",
                                            "actTablesToFileSession",
                                            "actTablesToFilesSession",
                                            "actQuery",
                                            "actOpenSql",
                                            "actCreateBatchFile",
                                            "actViewTableData"};

// Size limit given to the in-memory log appender, whose text LogText returns when no LogText
// service is set.
constexpr int kLogChars = 1'000'000;

} // namespace

// The steps run in order: BuildMenus creates FTreeMenu and the tree export actions before the
// object view and ConnectActions use them, and BuildToolBar creates the buttons that SetLoggedOn
// enables.
TMainForm::TMainForm(TDBObjectFactory& database, TMainFormServices services, QWidget* parent)
    : QMainWindow(parent), FUi(std::make_unique<Ui::TMainForm>()), FDatabase(database),
      FServices(std::move(services)), FWorker(TDbWorker::Of(database.Logon().Connection())),
      FLog(std::make_unique<TMemoryLogAppender>(kLogChars, TLogLevel::Info)) {
    InitResources();
    FUi->setupUi(this);
    setWindowTitle("Tabulex");
    setWindowIcon(QIcon::fromTheme("tabulex", QIcon(":/tabulex.svg")));
    // The destructor removes this appender before FLog frees it.
    TLog::GetLogger().AddAppender(FLog.get());
    FPager = new TMDIPager(*FUi->pgcChild);
    // Only the right pane grows when the window resizes; 240 and 760 are the starting sizes.
    FUi->splMain->setStretchFactor(1, 1);
    FUi->splMain->setSizes({240, 760});
    BuildMenus();
    BuildToolBar();
    FObjectView =
        new TDBObjectView(*FUi->tvDB, *FUi->lblSchema, *FUi->cbbSchema, *FTreeMenu, *FWorker);
    connect(FObjectView, &TDBObjectView::TableActivated, this, &TMainForm::ViewTableData);
    connect(FObjectView, &TDBObjectView::Failed, this, [this](const QString& message) {
        TLog::GetLogger().Error(S(message));
        TUiMessages::Show(this, message);
    });
    BuildDatabaseCommands();
    ConnectActions();
    ConnectHelp();
    // The close-window command is enabled exactly while the pager holds at least one child.
    connect(FPager, &TMDIPager::CountChanged, this,
            [this](int count) { Action("actWindowClose")->setEnabled(count > 0); });
    SetLoggedOn(false);
    setWindowTitle("Tabulex");
}

TMainForm::~TMainForm() {
    // The children close first, then the worker is interrupted and drained as in CloseConnection,
    // and the log appender is detached last.
    FPager->CloseAll();
    FWorker->Interrupt();
    FWorker->Drain();
    TLog::GetLogger().RemoveAppender(FLog.get());
}

QAction* TMainForm::Action(const char* name) const {
    // Finds by object name among all descendants and returns null when none matches; callers here
    // use the result directly, so every name passed must exist in the form.
    return findChild<QAction*>(name);
}

QString TMainForm::LogText() const {
    if (FServices.LogText)
        return FServices.LogText();
    return QString::fromStdString(FLog->Text());
}

QMenu* TMainForm::NewExportMenu(const char* name, bool fromTree) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    // Without fromTree the menu holds the form's own actions, so hiding or disabling one affects
    // every menu it is in.
    for (const auto& [action, type] : kExports) {
        if (!fromTree) {
            menu->addAction(Action(action));
            continue;
        }
        // The tree's commands carry the selected table or query to the wizard.
        QAction* tree = menu->addAction(Action(action)->text());
        // Named "tree" plus the action's name, e.g. "treeactTableToFile", which ConnectActions
        // looks up to hide it.
        tree->setObjectName(QString("tree") + action);
        // Copied into a std::string so the lambda holds its own convert type.
        const std::string convertType = type;
        connect(tree, &QAction::triggered, this,
                [this, convertType] { NewExportWizard(convertType, true); });
    }
    return menu;
}

void TMainForm::BuildMenus() {
    FExportMenu = NewExportMenu("pmExport", false);
    FSessionMenu = new QMenu(this);
    FSessionMenu->setObjectName("pmSession");
    // Both session menus are rebuilt on every opening, so the recent lists and their enabled state
    // follow the current files and logon.
    for (QMenu* menu : {FSessionMenu, FUi->mnuOpenSession}) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillRecentSessions(menu); });
        FillRecentSessions(menu);
    }
    FTreeMenu = new QMenu(this);
    FTreeMenu->setObjectName("pmTree");
    QAction* refresh = FTreeMenu->addAction("Refresh");
    refresh->setObjectName("actRefresh");
    refresh->setToolTip("Refresh Object Tree");
    connect(refresh, &QAction::triggered, this, [this] { FObjectView->Reload(); });
    // These three get text, name and tooltip only; this method connects no triggered handler to
    // them.
    for (const auto& [name, text, hint] :
         {std::tuple{"actCreateTable", "Create Table", "Create New Table"},
          std::tuple{"actDropTable", "Drop Table", "Drop Table"},
          std::tuple{"actViewTableStruct", "View Table Struct", "View Table Struct"}}) {
        QAction* command = FTreeMenu->addAction(text);
        command->setObjectName(name);
        command->setToolTip(hint);
    }
    FTreeMenu->addAction(Action("actViewTableData"));
    FTreeMenu->addSeparator();
    QMenu* exports = NewExportMenu("pmTreeExport", true);
    // Only the actions are added to the tree menu; the pmTreeExport menu itself is never shown but
    // stays a child of the form, which keeps its actions findable by name.
    FTreeMenu->addActions(exports->actions());
}

void TMainForm::FillRecentSessions(QMenu* menu) {
    // The menu lists each kind's open command first, then one "Recent …s" submenu per kind that
    // has files, with a single separator before the first submenu.
    menu->clear();
    for (const TSessionKind& kind : SessionKinds())
        menu->addAction(Action(kind.Action));
    bool separated = false;
    for (const TSessionKind& kind : SessionKinds()) {
        const std::vector<std::string> files = RecentSessions(kind);
        if (files.empty())
            continue;
        if (!separated)
            menu->addSeparator();
        separated = true;
        QMenu* recent = menu->addMenu(QString("Recent ") + kind.Caption + "s");
        recent->setObjectName(QString("mnuRecent") + kind.RecentList);
        // Recent files can be opened only while logged on.
        recent->setEnabled(LoggedOn());
        for (const std::string& file : files) {
            // A literal "&" is doubled so Qt does not read it as a mnemonic marker, and a&b.ses is
            // shown as typed; the raw path is kept in the action's data.
            QAction* entry = recent->addAction(Q(file).replace("&", "&&"));
            entry->setData(Q(file));
            connect(entry, &QAction::triggered, this, [this, file] { OpenSessionFile(file); });
        }
    }
}

void TMainForm::BuildToolBar() {
    QToolBar* bar = FUi->tlbMain;
    // Each button lives in the QWidgetAction that addWidget returns, named after the button plus
    // "Item"; ConnectActions shows or hides the button through that action.
    auto addButton = [&](const char* name, QAction* action) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (action)
            button->setDefaultAction(action);
        bar->addWidget(button)->setObjectName(QString(name) + "Item");
        return button;
    };
    Action("actLogon")->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    Action("actLogoff")->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    Action("actQuery")->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addButton("btnLogon", Action("actLogon"));
    addButton("btnLogoff", Action("actLogoff"));
    bar->addSeparator();
    auto menuButton = [&](const char* name, const char* text, QMenu* menu,
                          QStyle::StandardPixmap icon) {
        QToolButton* button = addButton(name, nullptr);
        button->setText(text);
        button->setToolTip(text);
        button->setIcon(style()->standardIcon(icon));
        button->setMenu(menu);
        // The body opens the menu too: each command needs a choice first.
        button->setPopupMode(QToolButton::InstantPopup);
        return button;
    };
    // These two buttons only carry menus, so they have no default action and SetLoggedOn enables
    // them directly.
    FExportButton = menuButton("btnExport", "Export", FExportMenu, QStyle::SP_ArrowRight);
    FSessionButton = menuButton("btnSessions", "Sessions", FSessionMenu, QStyle::SP_DirOpenIcon);
    addButton("btnQuery", Action("actQuery"));
    bar->addSeparator();
    FTaskButton = addButton("btnTaskList", nullptr);
    FTaskButton->setText("Select Task");
    FTaskButton->setToolTip("Select Task");
    FTaskButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    connect(FTaskButton, &QToolButton::clicked, this, &TMainForm::ShowStartTask);
}

void TMainForm::ConnectActions() {
    connect(Action("actLogon"), &QAction::triggered, this, [this] { Logon(); });
    connect(Action("actLogoff"), &QAction::triggered, this, [this] { Logoff(); });
    connect(Action("actExit"), &QAction::triggered, this, &QWidget::close);
    connect(Action("actViewTableData"), &QAction::triggered, this, &TMainForm::ViewTableData);
    connect(Action("actDatabaseInformation"), &QAction::triggered, this,
            &TMainForm::ShowDatabaseInformation);
    connect(Action("actWindowClose"), &QAction::triggered, this,
            [this] { FPager->CloseChild(FUi->pgcChild->currentIndex()); });
    for (const auto& [action, type] : kExports) {
        const std::string convertType = type;
        connect(Action(action), &QAction::triggered, this,
                [this, convertType] { NewExportWizard(convertType, false); });
    }
    for (const TSessionKind& kind : SessionKinds())
        connect(Action(kind.Action), &QAction::triggered, this,
                [this, &kind] { OpenSession(kind); });
    // The export commands in both the main and the tree menus show only when a convert wizard
    // service is set; the session commands likewise depend on OpenSessionInWizard.
    const bool wizards = static_cast<bool>(FServices.RunConvertWizard);
    for (const auto& [action, type] : kExports) {
        Action(action)->setVisible(wizards);
        findChild<QAction*>(QString("tree") + action)->setVisible(wizards);
    }
    for (const TSessionKind& kind : SessionKinds())
        Action(kind.Action)->setVisible(static_cast<bool>(FServices.OpenSessionInWizard));
    // A tool bar shows or hides its buttons through the actions that hold them.
    auto showButton = [this](const char* name, bool visible) {
        findChild<QAction*>(QString(name) + "Item")->setVisible(visible);
    };
    showButton("btnExport", wizards);
    showButton("btnSessions", static_cast<bool>(FServices.OpenSessionInWizard));
    showButton("btnQuery", static_cast<bool>(FServices.SqlQuery));
    FUi->mnuOpenSession->menuAction()->setVisible(static_cast<bool>(FServices.OpenSessionInWizard));
    const std::function<void(QWidget*)> newSql = [this](QWidget*) { NewSqlWindow(); };
    // Of the commands offered here, only the query command has a built-in fallback: a new SQL
    // window.
    OfferLater("actQuery", FServices.SqlQuery ? FServices.SqlQuery : newSql);
    OfferLater("actCreateBatchFile", FServices.CreateBatchFile);
    OfferLater("actScheduledTasks", FServices.ScheduledTasks);
    OfferLater("actCheckUpdate", FServices.CheckUpdate);
    connect(Action("actOpenSql"), &QAction::triggered, this, [this] {
        // A ChooseFile service, when set, replaces the standard file dialog; a cancelled choice
        // gives an empty name.
        const QString file =
            FServices.ChooseFile
                ? FServices.ChooseFile(this, "Open Sql File", "Sql file (*.sql)")
                : QFileDialog::getOpenFileName(this, "Open Sql File", {}, "Sql file (*.sql)");
        if (file.isEmpty())
            return;
        // Only the service path runs through Run; the built-in window is opened directly.
        if (FServices.OpenSqlFile)
            Run([&] { FServices.OpenSqlFile(this, S(file)); });
        else
            OpenSqlFileWindow(S(file));
    });
}

void TMainForm::OfferLater(const char* action, const std::function<void(QWidget*)>& run) {
    QAction* command = Action(action);
    // A command without a service is hidden and left unconnected; otherwise the function is copied
    // into the handler and run through Run, so its exceptions become messages.
    command->setVisible(static_cast<bool>(run));
    if (run)
        connect(command, &QAction::triggered, this, [this, run] { Run([&] { run(this); }); });
}

bool TMainForm::LoggedOn() const {
    // Reads the connection itself rather than a stored flag, so the answer is current after any
    // open or close.
    return FDatabase.Logon().Connection().Connected();
}

void TMainForm::SetLoggedOn(bool on) {
    // Logon is the one command enabled only while logged off; all tree-menu actions and the
    // export, session and task buttons follow the logged-on state.
    Action("actLogon")->setEnabled(!on);
    for (const char* action : kLoggedOnActions)
        Action(action)->setEnabled(on);
    for (QAction* tree : FTreeMenu->actions())
        tree->setEnabled(on);
    UpdateTreeCommands();
    FExportButton->setEnabled(on);
    FSessionButton->setEnabled(on);
    FTaskButton->setEnabled(on);
    FUi->mnuOpenSession->setEnabled(on);
    // Window close depends on open children, not on the logon.
    Action("actWindowClose")->setEnabled(FPager->Count() > 0);
}

void TMainForm::CloseConnection() {
    // Work still queued may use the connection; it ends before the connection does.
    FWorker->Interrupt();
    FWorker->Drain();
    FDatabase.Logon().Connection().Close();
}

bool TMainForm::Logon() {
    TDBLogon& logon = FDatabase.Logon();
    // The children and the connection close before the dialog opens, so cancelling it leaves the
    // window logged off.
    FPager->CloseAll();
    CloseConnection();
    bool connected = false;
    if (FServices.Logon) {
        connected = FServices.Logon(this, logon);
    } else {
        TAccessLogonForm dialog(logon, this);
        connected = dialog.exec() == QDialog::Accepted;
    }
    // An accepted dialog still counts as failure when the connection is not up: accepted but not
    // connected gives false and the logged-off state.
    connected = connected && logon.Connection().Connected();
    if (!connected) {
        SetLoggedOn(false);
        return false;
    }
    LoggedOnNow();
    return true;
}

void TMainForm::LoggedOnNow() {
    SetLoggedOn(true);
    TDBDictionary& dictionary = FDatabase.Dictionary();
    FObjectView->Load(dictionary);
    // The title then reads "Tabulex -- " followed by the connection description.
    setWindowTitle(Q("Tabulex -- " + dictionary.ConnectionDescription()));
}

bool TMainForm::Logoff() {
    FPager->CloseAll();
    CloseConnection();
    // If the connection is still up after Close, the window's state is left as it was and false is
    // returned.
    if (FDatabase.Logon().Connection().Connected())
        return false;
    SetLoggedOn(false);
    FObjectView->Clear();
    setWindowTitle("Tabulex -- Not Logged On");
    return true;
}

void TMainForm::ViewTableData() {
    QString table = FObjectView->SelectedTable();
    if (table.isEmpty())
        table = FObjectView->SelectedView();
    if (table.isEmpty()) {
        TUiMessages::Show(this, "Please select a table or view.");
        return;
    }
    auto* dictionary = dynamic_cast<TUniDBDictionary*>(&FDatabase.Dictionary());
    // Dictionaries other than TUniDBDictionary get a bracketed name: table Orders gives "select *
    // from [Orders]".
    const std::string sql =
        dictionary ? dictionary->SelectAllStatement(S(FObjectView->CurrentSchema()), S(table))
                   : "select * from [" + S(table) + "]";
    auto* viewer = new TViewDataForm(FDatabase.Logon().Connection());
    // Named after the table, e.g. "viewData_Orders".
    viewer->setObjectName("viewData_" + table);
    // The grid opens now; its rows, count or error arrive from the worker.
    viewer->ShowStatement(sql);
    // The tab is looked up by the viewer's index when the close request comes, so it is found
    // wherever it sits by then.
    connect(viewer, &TViewDataForm::CloseRequested, this,
            [this, viewer] { FPager->CloseChild(FUi->pgcChild->indexOf(viewer)); });
    FPager->OpenChild(viewer, table);
}

void TMainForm::NewExportWizard(const std::string& convertType, bool fromTree) {
    // Does nothing without a wizard service or while logged off.
    if (!FServices.RunConvertWizard || !LoggedOn())
        return;
    std::string source;
    // From the tree, a query export takes the selected view as its source and every other type
    // takes the selected table; from the main menu the source stays empty.
    if (fromTree)
        source = S(convertType == "QueryToSelectFile" ? FObjectView->SelectedView()
                                                      : FObjectView->SelectedTable());
    const TAccessDBLogonOption& option = FDatabase.Logon().Option();
    Run([&] {
        FServices.RunConvertWizard(this, option.Database, option.Password, convertType, source);
    });
    // After the wizard returns, the main window is brought back to the front.
    raise();
    activateWindow();
}

void TMainForm::OpenSession(const TSessionKind& kind) {
    const QString filter = DialogFilter(kind.Filter);
    const QString file = FServices.ChooseFile
                             ? FServices.ChooseFile(this, kind.Caption, filter)
                             : QFileDialog::getOpenFileName(this, kind.Caption, {}, filter);
    // A cancelled dialog returns an empty name and nothing opens.
    if (!file.isEmpty())
        OpenSessionFile(S(file));
}

bool TMainForm::OpenSessionFile(const std::string& fileName) {
    // Returns true once opening has started, including a logon still running on the worker that
    // may fail later; returns false when there is no session service or the file is refused.
    if (!FServices.OpenSessionInWizard)
        return false;
    // A pipe or a device would block the window or fill its memory, as on the command line.
    if (const std::string problem = InputFileProblem(fileName); !problem.empty()) {
        TLog::GetLogger().Error("session file: " + problem);
        TUiMessages::Show(this, Q("session file: " + problem));
        return false;
    }
    if (LoggedOn()) {
        OpenInWizard(fileName);
        return true;
    }
    // Logged off, the session's own source logon opens the window's connection first.
    SetLoggedOn(false);
    Action("actLogon")->setEnabled(false);
    TDBLogon* logon = &FDatabase.Logon();
    // The work gets the logon by pointer and the file name by value; the reply checks both the
    // error text and whether the connection actually came up.
    FWorker->Post([logon, fileName] { logon->ConnectFromSessionFile(fileName, "SourceDB"); }, this,
                  [this, fileName](const std::string& error) {
                      if (!error.empty() || !LoggedOn()) {
                          SetLoggedOn(false);
                          TLog::GetLogger().Error(error);
                          TUiMessages::Show(this, Q(error));
                          return;
                      }
                      LoggedOnNow();
                      OpenInWizard(fileName);
                  });
    return true;
}

void TMainForm::OpenInWizard(const std::string& fileName) {
    // The wizard is modal: it runs from the event loop, not inside the caller (a drop).
    QTimer::singleShot(0, this, [this, fileName] {
        Run([&] { FServices.OpenSessionInWizard(this, fileName); });
        raise();
        activateWindow();
    });
}

void TMainForm::OpenAtStart(std::vector<std::string> files) {
    // Kept for the first showEvent, which opens them once; files set after the window has been
    // shown are not opened.
    FStartFiles = std::move(files);
}

bool TMainForm::Run(const std::function<void()>& work) {
    // Only std::exception is caught: its message is logged and shown, and false is returned; other
    // exceptions pass through.
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
        TUiMessages::Show(this, QString::fromStdString(e.what()));
        return false;
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show starts the work below.
    if (FShown)
        return;
    FShown = true;
    // Once the window is on screen: the session files it was given, each logging on as it
    // says; else the logon dialog, then the start-task dialog.
    QTimer::singleShot(0, this, [this] {
        if (!FStartFiles.empty()) {
            // The files are taken out of the member before any of them opens, so the member stays
            // empty from then on.
            const std::vector<std::string> files = std::move(FStartFiles);
            FStartFiles.clear();
            for (const std::string& file : files)
                OpenSessionFile(file);
            return;
        }
        if (!LoggedOn())
            Logon();
        // The start-task dialog follows a logon only when TStartTaskDlg::ShowOnStart says so.
        if (LoggedOn() && TStartTaskDlg::ShowOnStart())
            ShowStartTask();
    });
}

// The drag is accepted if any local file in it is of a session kind.
void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && SessionKindOfFile(S(url.toLocalFile()))) {
            event->acceptProposedAction();
            return;
        }
}

// Only the first session file in a drop is opened.
void TMainForm::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && SessionKindOfFile(S(url.toLocalFile()))) {
            event->acceptProposedAction();
            const std::string file = S(url.toLocalFile());
            // Deferred so the drop finishes before any logon or wizard starts.
            QTimer::singleShot(0, this, [this, file] { OpenSessionFile(file); });
            return;
        }
}

} // namespace tabulex::ui
