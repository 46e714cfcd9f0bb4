// The main window: logon and logoff with the states of every command, the export wizards
// reached from the menus and the tree, the data viewer, the tab strip, session files.

#include "ui/main/MainForm.h"

#include "UiTestSupport.h"
#include "app/DumpwellSessionObjectFactory.h"
#include "app/StartSettings.h"
#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "log/Log.h"
#include "platform/SettingsStore.h"
#include "session/RecentList.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/PasswordCipher.h"
#include "support/TestSupport.h"
#include "ui/framework/Controls.h"
#include "ui/logon/AccessLogonForm.h"
#include "ui/logon/SavedPasswords.h"
#include "ui/main/DBInfoDlg.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/MdiPager.h"
#include "ui/main/SessionKinds.h"
#include "ui/main/StartTaskDlg.h"
#include "ui/run/DbWorker.h"
#include "ui/viewer/TableDataModel.h"
#include "ui/viewer/TextViewers.h"
#include "ui/viewer/ViewDataForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>

namespace tabulex::test::ui {

using namespace tabulex::ui;

namespace {

//! The longest a test waits for the worker before it fails (a hang, not a slow machine).
constexpr int kWaitMs = 60'000;

//! What the logon dialog is given in a test: the controls are filled, then Connect runs.
struct TLogonInput {
    std::string File;
    std::string Password;
    bool SavePassword = false;
};

//! The main window over the application's database objects, with recorders for the wizards
//! and a logon dialog that types what the test says.
class TMainFixture {
public:
    // Sets Db as the object factory's source before the window is built, and replaces each service
    // the window calls with a recorder or a canned answer, so a test reads what the window asked
    // for from the public lists instead of dialogs and wizards appearing.
    TMainFixture() : Db("Access") {
        TDBObjectFactory::SetSource(&Db);
        TMainFormServices services;
        // Records the wizard as "type/source" and the database it was given; an export started
        // from the menu with nothing selected records "TableToSelectFile/", one from the tree on a
        // table records "TableToSelectFile/" followed by the table's name.
        services.RunConvertWizard = [this](QWidget*, const std::string& database,
                                           const std::string&, const std::string& type,
                                           const std::string& source) {
            Wizards << Q(type + "/" + source);
            Databases << Q(database);
            return true;
        };
        services.OpenSessionInWizard = [this](QWidget*, const std::string& file) {
            Sessions << Q(file);
            return true;
        };
        // Builds a real logon dialog over the logon object the window passes, types Input into its
        // controls and connects. ConnectFinished may already have been emitted inside Connect;
        // only when it has not is Connecting read and the spy waited on, up to kWaitMs, and a
        // timeout returns false before Status is read.
        services.Logon = [this](QWidget* parent, TDBLogon& logon) {
            TAccessLogonForm dialog(logon, parent);
            FindControl<QLineEdit>(&dialog, "edtAccessFile")->setText(Q(Input.File));
            FindControl<QLineEdit>(&dialog, "edtPassword")->setText(Q(Input.Password));
            FindControl<QCheckBox>(&dialog, "chkSavePassword")->setChecked(Input.SavePassword);
            QSignalSpy finished(&dialog, &TAccessLogonForm::ConnectFinished);
            dialog.Connect();
            // The connect runs on the worker; the window goes on meanwhile.
            if (finished.isEmpty())
                Connecting = dialog.Connecting();
            if (finished.isEmpty() && !finished.wait(kWaitMs))
                return false;
            Status = FindControl<QLabel>(&dialog, "lblConnect")->text();
            // The first argument of the first emission, read as a bool, becomes the result of the
            // window's logon.
            return finished.first().first().toBool();
        };
        // Records "caption|filter" and answers with ChosenFile; the session test empties
        // ChosenFile and then expects no session wizard to open.
        services.ChooseFile = [this](QWidget*, const QString& caption, const QString& filter) {
            Choices << caption + "|" + filter;
            return ChosenFile;
        };
        // Nothing is shown and no modal loop runs: the title is recorded, then the dialog's text
        // for the three kinds handled here, then the dialog is deleted. Any other kind adds only
        // its title, so Shown grows by one entry instead of two.
        services.ShowModal = [this](QWidget* dialog) {
            Shown << dialog->windowTitle();
            if (auto* info = dynamic_cast<TDBInfoDlg*>(dialog))
                Shown << info->Text();
            else if (auto* box = dynamic_cast<QMessageBox*>(dialog))
                Shown << box->text();
            else if (auto* viewer = dynamic_cast<TTextViewerForm*>(dialog))
                Shown << viewer->Editor()->toPlainText();
            delete dialog;
        };
        services.SqlQuery = [this](QWidget*) { Later << "SqlQuery"; };
        services.OpenSqlFile = [this](QWidget*, const std::string& file) { Later << Q(file); };
        services.CreateBatchFile = [this](QWidget*) { Later << "CreateBatchFile"; };
        Window = std::make_unique<TMainForm>(Db, std::move(services));
    }
    // The window goes first, before the connection it was built over is closed and before the
    // factory's source is cleared.
    ~TMainFixture() {
        Window.reset();
        Db.Logon().Connection().Close();
        TDBObjectFactory::SetSource(nullptr);
    }

    //! Logs on and waits for the tree's names.
    bool LogOnTo(const std::string& file, const std::string& password = {}) {
        // The password is never saved here. Logon's result is kept and returned only after the
        // worker is idle, so the next checks see whatever the logon queued on it.
        Input = {file, password, false};
        const bool on = Window->Logon();
        Window->Worker().WaitIdle();
        return on;
    }
    QTabWidget* Tabs() { return FindControl<QTabWidget>(Window.get(), "pgcChild"); }
    QTreeWidget* Tree() { return FindControl<QTreeWidget>(Window.get(), "tvDB"); }

    TDBObjectFactory Db;
    std::unique_ptr<TMainForm> Window;
    TLogonInput Input;
    QString Status;
    bool Connecting = false;
    QString ChosenFile;
    QStringList Wizards, Databases, Sessions, Choices, Later, Shown;
};

std::string TestMdb() {
    return TestTables().string();
}

//! Whether a command of the window can be used now: an action, a tool button or a menu.
bool Enabled(TMainForm& window, const QString& name) {
    // Looks the name up as an action, then a tool button, then a menu, then any widget, and the
    // first match decides; a name found as none of them ends the whole run through qFatal rather
    // than failing one test.
    if (auto* action = window.findChild<QAction*>(name))
        return action->isEnabled();
    if (auto* button = window.findChild<QToolButton*>(name))
        return button->isEnabled();
    if (auto* menu = window.findChild<QMenu*>(name))
        return menu->isEnabled();
    if (auto* widget = window.findChild<QWidget*>(name))
        return widget->isEnabled();
    qFatal("no command %s", qPrintable(name));
}

// Reads the VmRSS line of the Linux process status file, which looks like "VmRSS:   123456 kB";
// stol skips the blanks after the six-character key and stops at " kB", giving 123456. Without the
// file or the line it returns 0.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

//! An Access file with one table of count rows (id, a 60-character text), made by the
//! project's own writer.
void MakeLargeDatabase(const std::string& path, int count) {
    // The file is created with two empty arguments, then opened through a plain connection that
    // takes the CREATE and every INSERT in one ApplyChanges call.
    TAccessCreator::Create(path, "", "");
    TDbConnection connection;
    connection.SetDatabase(path);
    connection.Open();
    std::vector<std::string> statements{"CREATE TABLE Big (id INTEGER, label TEXT(80))"};
    statements.reserve(count + 1);
    // Row 7's label is "row 7 " and 52 x, 58 characters; row 99999 has the longest, 62, which
    // TEXT(80) holds.
    const std::string filler(52, 'x');
    for (int i = 0; i < count; ++i)
        statements.push_back("INSERT INTO Big (id, label) VALUES (" + std::to_string(i) +
                             ", 'row " + std::to_string(i) + " " + filler + "')");
    connection.ApplyChanges(statements);
    connection.Close();
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Each run starts from no stored logons, recent files or start setting.
        std::filesystem::remove(TSettingsStore::Instance().File());
    }

    // Runs the table of expected states three times: before logon, after logon and after logoff,
    // and also checks the title and that logoff empties the tree.
    void EachCommandIsEnabledOnlyInItsStateAfterLogonAndLogoff() {
        TMainFixture main;
        TMainForm& window = *main.Window;
        struct TCase {
            const char* Name;
            bool LoggedOff;
            bool LoggedOn;
        };
        // actExit is the one command usable in both states; actWindowClose, actDropTable and
        // actViewTableStruct stay disabled in both.
        const TCase cases[] = {
            {"actLogon", true, false},
            {"actLogoff", false, true},
            {"actTableToFile", false, true},
            {"actQueryToFile", false, true},
            {"actTablesToFiles", false, true},
            {"actTablesToFile", false, true},
            {"actTableToFileSession", false, true},
            {"actQueryToFileSession", false, true},
            {"actTablesToFileSession", false, true},
            {"actTablesToFilesSession", false, true},
            {"actQuery", false, true},
            {"actOpenSql", false, true},
            {"actCreateBatchFile", false, true},
            {"actViewTableData", false, true},
            {"actExit", true, true},
            {"actWindowClose", false, false},
            {"btnExport", false, true},
            {"btnSessions", false, true},
            {"btnTaskList", false, true},
            {"mnuOpenSession", false, true},
            {"treeactTableToFile", false, true},
            {"actRefresh", false, true},
            {"actCreateTable", false, true},
            {"actDropTable", false, false},
            {"actViewTableStruct", false, false},
            {"cbbSchema", false, true},
        };
        // Compares every case against the column for the given state; QFAIL records the failure
        // and leaves the lambda at the first mismatch, naming the command and its actual state.
        auto check = [&](bool loggedOn) {
            for (const TCase& c : cases)
                if (Enabled(window, c.Name) != (loggedOn ? c.LoggedOn : c.LoggedOff))
                    QFAIL(qPrintable(QString("%1 is %2 while logged %3")
                                         .arg(c.Name,
                                              Enabled(window, c.Name) ? "enabled" : "disabled",
                                              loggedOn ? "on" : "off")));
        };
        check(false);
        QVERIFY(main.LogOnTo(TestMdb()));
        check(true);
        QCOMPARE(window.windowTitle(), Q("Tabulex -- " + TestMdb()));
        QVERIFY(window.Logoff());
        check(false);
        QCOMPARE(window.windowTitle(), QString("Tabulex -- Not Logged On"));
        QCOMPARE(main.Tree()->topLevelItemCount(), 0);
    }

    // The tree holds one top-level item whose Tables and Views nodes both have children, and
    // selecting a view leaves SelectedTable empty while SelectedObject names it.
    void TheTreeListsTheTablesAndViewsOfTheDatabase() {
        TABULEX_UI_NEEDS_FIXTURES();
        TMainFixture main;
        QVERIFY(main.LogOnTo(Fixture("queries/queryTestV2003.mdb").string()));
        TDBObjectView& view = main.Window->ObjectView();
        QCOMPARE(main.Tree()->topLevelItemCount(), 1);
        QCOMPARE(view.TablesNode()->text(0), QString("Tables"));
        QCOMPARE(view.ViewsNode()->text(0), QString("Views"));
        QVERIFY(view.TablesNode()->childCount() > 0);
        QVERIFY(view.ViewsNode()->childCount() > 0);
        view.Select(view.ViewsNode()->child(0)->text(0));
        QVERIFY(view.SelectedTable().isEmpty());
        QCOMPARE(view.SelectedObject(), view.ViewsNode()->child(0)->text(0));
    }

    // For each of the four export kinds, the menu action with no source and then the tree's action
    // over a selected table or query must each add one wizard entry; Wizards is cleared per case,
    // so each comparison sees just these two.
    void EachExportWizardOpensFromTheMenuAndFromTheTree() {
        TABULEX_UI_NEEDS_FIXTURES();
        TMainFixture main;
        QVERIFY(main.LogOnTo(Fixture("queries/queryTestV2003.mdb").string()));
        TMainForm& window = *main.Window;
        TDBObjectView& view = window.ObjectView();
        const QString table = view.TablesNode()->child(0)->text(0);
        const QString query = view.ViewsNode()->child(0)->text(0);
        struct TCase {
            const char* Action;
            const char* Type;
        };
        const TCase cases[] = {{"actTableToFile", "TableToSelectFile"},
                               {"actQueryToFile", "QueryToSelectFile"},
                               {"actTablesToFiles", "TableSetToSelectFileSet"},
                               {"actTablesToFile", "TableSetToSelectFile"}};
        for (const TCase& c : cases) {
            main.Wizards.clear();
            // The menu starts with no source; the tool bar's menu holds the same commands.
            QVERIFY(window.ExportMenu()->actions().contains(window.Action(c.Action)));
            window.Action(c.Action)->trigger();
            QCOMPARE(main.Wizards, QStringList({QString(c.Type) + "/"}));
            // The tree passes its selection: a query for the query export, else a table.
            const QString source = QString(c.Type) == "QueryToSelectFile" ? query : table;
            QVERIFY(view.Select(source));
            // The tree's actions are found by object name: "tree" followed by the menu action's
            // name, as in treeactTableToFile.
            auto* tree = window.findChild<QAction*>(QString("tree") + c.Action);
            QVERIFY(window.TreeMenu()->actions().contains(tree));
            tree->trigger();
            QCOMPARE(main.Wizards,
                     QStringList({QString(c.Type) + "/", QString(c.Type) + "/" + source}));
        }
        QCOMPARE(main.Databases.first(), Q(Fixture("queries/queryTestV2003.mdb").string()));
    }

    // The recorder is made before the fixture, so it outlives the window. A wrong password must
    // give exactly one message, the dialog's failure label and a window still logged off; the
    // right password then connects through the same window.
    void AWrongPasswordShowsTheMessageAndLeavesTheWindowLoggedOff() {
        TABULEX_UI_NEEDS_FIXTURES();
        TMessageRecorder recorder;
        TMainFixture main;
        const std::string file = Fixture("password/V2003_with-password.mdb").string();
        QVERIFY(!main.LogOnTo(file, "wrong"));
        QCOMPARE(recorder.Messages.size(), 1);
        QVERIFY2(recorder.Messages[0].endsWith(Q("  Please close Access file \"" + file +
                                                 "\" if it opened in other program.")),
                 qPrintable(recorder.Messages[0]));
        QCOMPARE(main.Status, QString("Cannot Connect."));
        QVERIFY(!main.Window->LoggedOn());
        QVERIFY(main.Window->Action("actLogon")->isEnabled());
        QVERIFY(!main.Window->Action("actLogoff")->isEnabled());
        QCOMPARE(main.Tree()->topLevelItemCount(), 0);
        QVERIFY(main.LogOnTo(file, "password"));
        QCOMPARE(main.Status, QString("Connected."));
    }

    // An empty name is refused with a prompt; a new name in an existing directory creates an empty
    // database and logs on; a name inside a directory that does not exist is refused with that
    // directory in the message.
    void AMissingFileNameAsksForOneAndAMissingDatabaseIsCreated() {
        TMessageRecorder recorder;
        TMainFixture main;
        QVERIFY(!main.LogOnTo(""));
        QCOMPARE(recorder.Messages, QStringList({"Please input Access file name."}));
        TTempDir dir;
        const std::string file = (dir / "new.mdb").string();
        QVERIFY(main.LogOnTo(file));
        QVERIFY(std::filesystem::exists(file));
        QCOMPARE(main.Window->ObjectView().TablesNode()->childCount(), 0);
        recorder.Messages.clear();
        QVERIFY(!main.LogOnTo((dir / "missing" / "new.mdb").string()));
        QCOMPARE(recorder.Messages,
                 QStringList({Q("Directory \"" + (dir / "missing").string() + "\" not exists.")}));
    }

    // Logs on with the save box checked, then reads the settings file as text: it must name the
    // file but hold neither the enciphered password nor any value after a Password= key.
    void ASavedLogonIsListedAgainAndItsPasswordNeverReachesTheSettingsFile() {
        TABULEX_UI_NEEDS_FIXTURES();
        TMainFixture main;
        const std::string file = Fixture("password/V2003_with-password.mdb").string();
        main.Input = {file, "password", true};
        QVERIFY(main.Window->Logon());
        // The secret store is written on the worker.
        main.Window->Worker().WaitIdle();
        std::ifstream settings(TSettingsStore::Instance().File());
        const std::string text((std::istreambuf_iterator<char>(settings)), {});
        QVERIFY(text.find(file) != std::string::npos);
        QVERIFY(text.find(EncipherPassword("password")) == std::string::npos);
        // The key with its leading newline is 10 characters, so text[at + 10] is the first
        // character of the value, which must be a line end, meaning the value is empty; each
        // search restarts one past the previous hit.
        for (std::size_t at = text.find("\nPassword="); at != std::string::npos;
             at = text.find("\nPassword=", at + 1))
            QVERIFY(text[at + 10] == '\n' || text[at + 10] == '\r');
        // A fresh dialog over the same logon object preselects the saved file in the recent list
        // and the text field, with the save box checked.
        TAccessLogonForm dialog(main.Db.Logon());
        auto* recent = FindControl<QComboBox>(&dialog, "cbbRecentDatabases");
        QCOMPARE(recent->currentText(), Q(file));
        QCOMPARE(FindControl<QLineEdit>(&dialog, "edtAccessFile")->text(), Q(file));
        QVERIFY(FindControl<QCheckBox>(&dialog, "chkSavePassword")->isChecked());
        // The secret store is asked off the window's thread; until it answers, the password
        // cannot be typed over and Connect waits.
        QVERIFY(dialog.AskingSecretStore());
        QVERIFY(!FindControl<QPushButton>(&dialog, "btnConnect")->isEnabled());
        QVERIFY(!FindControl<QLineEdit>(&dialog, "edtPassword")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.AskingSecretStore(), kWaitMs);
        QVERIFY(FindControl<QPushButton>(&dialog, "btnConnect")->isEnabled());
        // The password comes back from the secret store when there is one, else not at all.
        QCOMPARE(FindControl<QLineEdit>(&dialog, "edtPassword")->text(),
                 QString(TSavedPasswords::Available() ? "password" : ""));
    }

    // The dialog starts with the secret store question pending; once answered, the save box is
    // enabled exactly when the store is available, and Connect is enabled either way.
    void TheLogonDialogAsksTheSecretStoreOffTheWindowThread() {
        TMainFixture main;
        TAccessLogonForm dialog(main.Db.Logon());
        // The dialog is up before the secret store has said whether it can keep passwords.
        QVERIFY(dialog.AskingSecretStore());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.AskingSecretStore(), kWaitMs);
        QCOMPARE(FindControl<QCheckBox>(&dialog, "chkSavePassword")->isEnabled(),
                 TSavedPasswords::Available());
        QVERIFY(FindControl<QPushButton>(&dialog, "btnConnect")->isEnabled());
    }

    // The password holds a space and a two-byte UTF-8 sequence; value_or turns a missing result
    // into "-" so the comparison fails instead of throwing, and after Erase the load comes back
    // empty.
    void ASavedPasswordRoundTripsThroughTheSecretStore() {
        if (!TSavedPasswords::Available())
            QSKIP("no secret service on the session bus");
        const std::string logon = "tester@/data/round trip.mdb";
        QVERIFY(TSavedPasswords::Store(logon, "pass word \xCE\xA9"));
        QCOMPARE(TSavedPasswords::Load(logon).value_or("-"), std::string("pass word \xCE\xA9"));
        TSavedPasswords::Erase(logon);
        QVERIFY(!TSavedPasswords::Load(logon));
    }

    // Opens a 100000-row table in a tab on a shown window and checks that the count comes from the
    // worker, the grid spans every row, rows far apart are read on demand, and the cache and
    // resident memory stay bounded.
    void TheDataViewerOpensAtOnceSpansEveryRowAndKeepsMemoryFlat() {
        TTempDir dir;
        const std::string file = (dir / "big.mdb").string();
        constexpr int kRows = 100'000;
        MakeLargeDatabase(file, kRows);
        TMainFixture main;
        QVERIFY(main.LogOnTo(file));
        TMainForm& window = *main.Window;
        // On screen, so that the grid paints (and asks for) the rows in view.
        SaveShowLaunch(false);
        window.resize(900, 600);
        window.show();
        // qWait(0) runs the pending events so the window is laid out before SaveShowLaunch is
        // called again with true.
        QTest::qWait(0);
        SaveShowLaunch(true);
        QVERIFY(window.ObjectView().Select("Big"));
        window.Action("actViewTableData")->trigger();
        QCOMPARE(main.Tabs()->count(), 1);
        QCOMPARE(main.Tabs()->tabText(0), QString("Big"));
        auto* viewer = qobject_cast<TViewDataForm*>(main.Tabs()->widget(0));
        QVERIFY(viewer);
        TTableDataModel& model = viewer->Model();
        auto* count = FindControl<QLabel>(viewer, "txtCount");
        // Nothing is read on the window's thread: the tab is there before any row.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(count->text(), QString("Opening ..."));
        QSignalSpy counted(&model, &TTableDataModel::Counted);
        // Counted is awaited up to kWaitMs; its arrival is what turns the label into the record
        // count and rowCount into the full size.
        QVERIFY(counted.wait(kWaitMs));
        QCOMPARE(count->text(), QString("100000 Records"));
        // The scroll bar spans every row once the count is known.
        QCOMPARE(model.rowCount(), kRows);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("label"));
        QTableView* grid = viewer->Grid();
        QCOMPARE(grid->verticalHeader()->count(), kRows);

        QSignalSpy blocks(&model, &TTableDataModel::BlockRead);
        // An uncached row must give an invalid cell, which the grid shows as empty. Then up to 20
        // BlockRead signals are awaited, kWaitMs / 20 each, until the row is cached, and its cells
        // must be what MakeLargeDatabase wrote: row 5 holds 5 and "row 5 " with 52 x.
        auto rowShown = [&](int row) {
            // A row not read yet shows empty cells until its block arrives.
            if (!model.IsCached(row) && model.index(row, 0).data().isValid())
                return false;
            for (int i = 0; i < 20 && !model.IsCached(row); ++i)
                blocks.wait(kWaitMs / 20);
            return model.index(row, 0).data().toInt() == row &&
                   model.index(row, 1).data().toString() ==
                       QString("row %1 ").arg(row) + QString(52, 'x');
        };
        grid->setFocus();
        grid->setCurrentIndex(model.index(0, 0));
        // Ctrl+End moves to row 99999, far from any block read so far; rowShown waits for its
        // block.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), kRows - 1);
        QVERIFY(rowShown(kRows - 1));
        // Jumping about reads blocks far apart; memory holds a few of them only.
        const long before = ResidentKiB();
        // Steps down from row 99999 by three pages and seven rows at a time, so each row visited
        // lies well past the last one read, and after each step the cache may hold at most
        // kMaxPages pages; row 0 is reached only if the step divides 99999, so Ctrl+Home checks it
        // afterwards.
        for (int row = kRows - 1; row >= 0; row -= 3 * TTableDataModel::kPageRows + 7) {
            QVERIFY2(rowShown(row), qPrintable(QString("row %1").arg(row)));
            QVERIFY(model.CachedRows() <= TTableDataModel::kPageRows * TTableDataModel::kMaxPages);
        }
        const long grown = ResidentKiB() - before;
        // The bound is 8 * 1024 KiB, 8 MiB; where the status file is missing both readings are 0
        // and the check passes.
        QVERIFY2(grown < 8 * 1024,
                 qPrintable(QString("resident memory grew by %1 KiB").arg(grown)));
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(rowShown(0));
        // A middle row, 50003, must still show once the cache has moved to row 0.
        QVERIFY(rowShown(kRows / 2 + 3));

        QVERIFY(window.Logoff());
        // qWait(0) lets queued events run before the tab strip is checked; logoff must have closed
        // the viewer's tab and hidden the strip.
        QTest::qWait(0);
        QCOMPARE(main.Tabs()->count(), 0);
        QVERIFY(!main.Tabs()->isVisibleTo(&window));
    }

    // A statement on a missing table must report through Failed, with the table's name in the
    // count label. A cross join too long to finish is then started and its form destroyed while
    // the worker runs it; the next form on the same connection must still count its rows.
    void AViewerErrorShowsInItsTabAndClosingItStopsALongStatement() {
        TTempDir dir;
        const std::string file = (dir / "big.mdb").string();
        MakeLargeDatabase(file, 20'000);
        TMainFixture main;
        QVERIFY(main.LogOnTo(file));
        TDbConnection& connection = main.Db.Logon().Connection();
        {
            TViewDataForm broken(connection);
            QSignalSpy failed(&broken.Model(), &TTableDataModel::Failed);
            broken.ShowStatement("select nothing from [NoSuchTable]");
            QVERIFY(failed.wait(kWaitMs));
            auto* count = FindControl<QLabel>(&broken, "txtCount");
            QVERIFY2(count->text().contains("NoSuchTable"), qPrintable(count->text()));
        }
        // Four hundred million rows to count: only a stop ends it.
        auto slow = std::make_unique<TViewDataForm>(connection);
        slow->ShowStatement("select count(*) from Big a, Big b");
        // Waits until the worker is actually running the slow statement, so that reset destroys
        // the form mid-statement rather than before it starts.
        QTRY_VERIFY_WITH_TIMEOUT(main.Window->Worker().RunningFor(&slow->Model()), kWaitMs);
        slow.reset();
        // The worker is free again, and the connection serves the next statement.
        TViewDataForm next(connection);
        QSignalSpy counted(&next.Model(), &TTableDataModel::Counted);
        next.ShowStatement("select id from Big where id < 3");
        QVERIFY(counted.wait(kWaitMs));
        // Ids 0, 1 and 2 pass the filter, so rowCount is 3 and row 2 holds 2.
        QCOMPARE(next.Model().rowCount(), 3);
        QCOMPARE(next.Model().index(2, 0).data().toInt(), 2);
    }

    void ViewTableDataWithoutATableSelectedAsksForOne() {
        TMessageRecorder recorder;
        TMainFixture main;
        QVERIFY(main.LogOnTo(TestMdb()));
        main.Window->ViewTableData();
        QCOMPARE(recorder.Messages, QStringList({"Please select a table or view."}));
        QCOMPARE(main.Tabs()->count(), 0);
    }

    // Opens Table1 to Table3 in three tabs, then renames through AskNewName, replaced each time
    // with the answer the test wants: a name of only blanks leaves Table2 as it was, while "Table2
    // rows" changes both the tab and its widget's title.
    void ClosingTabsActivatesTheTabBeforeAndRenamingToBlanksChangesNothing() {
        TMainFixture main;
        QVERIFY(main.LogOnTo(TestMdb()));
        TMainForm& window = *main.Window;
        TMDIPager& pager = window.Pager();
        for (const char* table : {"Table1", "Table2", "Table3"}) {
            QVERIFY(window.ObjectView().Select(table));
            window.ViewTableData();
        }
        QCOMPARE(main.Tabs()->count(), 3);
        QVERIFY(window.Action("actWindowClose")->isEnabled());
        pager.AskNewName = [](QWidget*, const QString&) { return std::optional<QString>("  "); };
        pager.Rename(1);
        QCOMPARE(main.Tabs()->tabText(1), QString("Table2"));
        pager.AskNewName = [](QWidget*, const QString& current) {
            return std::optional<QString>(current + " rows");
        };
        pager.Rename(1);
        QCOMPARE(main.Tabs()->tabText(1), QString("Table2 rows"));
        QCOMPARE(main.Tabs()->widget(1)->windowTitle(), QString("Table2 rows"));
        // The strip's context menu acts on the tab it was opened on.
        QTabBar* bar = main.Tabs()->tabBar();
        const QPoint at = bar->tabRect(2).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &click);
        QCOMPARE(pager.ClickedIndex(), 2);
        QCOMPARE(main.Tabs()->currentIndex(), 2);
        // The menu is closed before its rename action is triggered; the action still acts on the
        // clicked tab, index 2.
        pager.ContextMenu()->close();
        pager.AskNewName = [](QWidget*, const QString&) { return std::optional<QString>("Third"); };
        pager.ContextMenu()->findChild<QAction*>("mnuTabRename")->trigger();
        QCOMPARE(main.Tabs()->tabText(2), QString("Third"));
        // Closing tab 0 while tab 2 is current leaves two tabs with Third still current, now at
        // index 1; closing that one leaves index 0.
        pager.CloseChild(0);
        QCOMPARE(main.Tabs()->count(), 2);
        QCOMPARE(main.Tabs()->tabText(main.Tabs()->currentIndex()), QString("Third"));
        pager.CloseChild(1);
        QCOMPARE(main.Tabs()->currentIndex(), 0);
        window.Action("actWindowClose")->trigger();
        QCOMPARE(main.Tabs()->count(), 0);
        QVERIFY(!main.Tabs()->isVisibleTo(&window));
        QVERIFY(!window.Action("actWindowClose")->isEnabled());
    }

    // Opens sessions four ways: the export-session command with a chosen file, the same with no
    // file chosen, the recent list of all sessions, and a drop of two files of which only the
    // session file opens.
    void SessionFilesOpenFromTheMenuTheRecentListsAndADrop() {
        TMainFixture main;
        QVERIFY(main.LogOnTo(TestMdb()));
        TMainForm& window = *main.Window;
        main.ChosenFile = "/data/orders.ulq";
        window.Action("actQueryToFileSession")->trigger();
        QCOMPARE(main.Choices,
                 QStringList({"Export Query To File Session|Export Qeury Session File (*.ulq)"}));
        // QTRY_COMPARE, because the wizard opens after the command returns.
        QTRY_COMPARE(main.Sessions, QStringList({"/data/orders.ulq"}));
        main.ChosenFile.clear();
        window.Action("actTablesToFilesSession")->trigger();
        // An empty choice opens nothing; qWait(0) gives a deferred open its chance to run first.
        QTest::qWait(0);
        QCOMPARE(main.Sessions, QStringList({"/data/orders.ulq"}));

        // As a session run from the command line leaves it.
        TRecentList recentAll;
        // Binding to the all-sessions key and adding one file gives the window's recent menu one
        // entry to list.
        recentAll.Bind("Software\\Norvane\\Tabulex\\AllSessions");
        recentAll.Add("/data/all & more.ula");
        // Emitting aboutToShow builds the recent submenu without opening the menu.
        emit window.SessionMenu()->aboutToShow();
        auto* recent = window.findChild<QMenu*>("mnuRecentAllSessions");
        QVERIFY(recent);
        QCOMPARE(recent->actions().size(), 1);
        // An & in action text marks a shortcut in Qt, so the file's & is shown doubled; triggering
        // still opens the real path.
        QCOMPARE(recent->actions()[0]->text(), QString("/data/all && more.ula"));
        recent->actions()[0]->trigger();
        QTRY_COMPARE(main.Sessions.last(), QString("/data/all & more.ula"));

        QMimeData data;
        data.setUrls(
            {QUrl::fromLocalFile("/data/readme.txt"), QUrl::fromLocalFile("/data/tables.uld")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(drop.isAccepted());
        // The wizard opens from the event loop, not inside the drop.
        QCOMPARE(main.Sessions.size(), 2);
        QTRY_COMPARE(main.Sessions.last(), QString("/data/tables.uld"));
        QCOMPARE(main.Sessions.size(), 3);
    }

    // For each session kind, the factory's file setting for its convert type must name the same
    // recent list and extension, and a file with that extension must map back to the very entry of
    // SessionKinds, compared by address.
    void TheSessionKindsReadTheRecentListsTheSessionsWrite() {
        TDumpwellSessionObjectFactory factory;
        for (const TSessionKind& kind : SessionKinds()) {
            const TSessionFileSetting setting = factory.FileSettingOf(kind.ConvertType);
            QCOMPARE(Q(setting.RecentListName), QString(kind.RecentList));
            QCOMPARE(Q(setting.DefaultExt), QString(kind.Extension));
            QCOMPARE(SessionKindOfFile(std::string("/x/a.") + kind.Extension), &kind);
        }
        // The extension matches in any case: .ULQ gives the second kind, and an unknown extension
        // gives null.
        QCOMPARE(SessionKindOfFile("/x/a.ULQ"), &SessionKinds()[1]);
        QVERIFY(!SessionKindOfFile("/x/a.csv"));
    }

    // Each start control must call exactly one callback with the expected argument and close the
    // dialog; the dialog is opened again before each click.
    void TheStartTaskDialogStartsEachWizardAndOpensRecentSessions() {
        TStartTaskDlg dialog;
        QStringList started;
        dialog.NewExport = [&](const std::string& type) { started << Q("new/" + type); };
        dialog.OpenSession = [&](const TSessionKind& kind) {
            started << QString("session/") + kind.ConvertType;
        };
        dialog.OpenSessionFile = [&](const std::string& file) { started << Q("file/" + file); };
        const std::pair<const char*, const char*> cases[] = {
            {"lblTable", "new/TableToSelectFile"},
            {"lbQuery", "new/QueryToSelectFile"},
            {"lblAll", "new/TableSetToSelectFileSet"},
            {"lblSimilarTables", "new/TableSetToSelectFile"},
            {"lblSessionTable", "session/TableToSelectFile"},
            {"btnQuerySessions", "session/QueryToSelectFile"},
            {"lblSessionAll", "session/TableSetToSelectFileSet"},
            {"lblSessionSimilarTables", "session/TableSetToSelectFile"}};
        for (const auto& [control, expected] : cases) {
            started.clear();
            dialog.open();
            FindControl<QToolButton>(&dialog, control)->click();
            QCOMPARE(started, QStringList({expected}));
            QVERIFY(!dialog.isVisible());
        }
        // One entry written straight to the query sessions key must appear in the query kind's
        // recent menu; its action calls OpenSessionFile with the path, recorded as "file/"
        // followed by "/data/q.ulq".
        TSettingsStore::Instance().WriteString("Software\\Norvane\\Tabulex\\QuerySessions", "File1",
                                               "/data/q.ulq");
        QMenu* recent = dialog.RecentMenu(SessionKinds()[1]);
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 1);
        started.clear();
        recent->actions()[0]->trigger();
        QCOMPARE(started, QStringList({"file//data/q.ulq"}));

        // With the settings file removed in initTestCase, ShowOnStart is expected true; toggling
        // chkNotShow takes effect at once, with no accept, and a new dialog reads the stored
        // state.
        QVERIFY(TStartTaskDlg::ShowOnStart());
        FindControl<QCheckBox>(&dialog, "chkNotShow")->setChecked(true);
        QVERIFY(!TStartTaskDlg::ShowOnStart());
        TStartTaskDlg again;
        QVERIFY(FindControl<QCheckBox>(&again, "chkNotShow")->isChecked());
        FindControl<QCheckBox>(&again, "chkNotShow")->setChecked(false);
        QVERIFY(TStartTaskDlg::ShowOnStart());
    }

    // Each command shows its dialog through ShowModal, which records a title and a text: before
    // logon the database information text is empty, after logon it starts with the source header
    // and names the file.
    void DatabaseInformationAboutAndTheLogShowWhatTheyKnow() {
        TMainFixture main;
        TMainForm& window = *main.Window;
        window.Action("actDatabaseInformation")->trigger();
        QCOMPARE(main.Shown, QStringList({"Database Information", ""}));
        QVERIFY(main.LogOnTo(TestMdb()));
        main.Shown.clear();
        window.Action("actDatabaseInformation")->trigger();
        QCOMPARE(main.Shown.size(), 2);
        QVERIFY2(main.Shown[1].startsWith("[Source DB]\nAccess, Jet4"), qPrintable(main.Shown[1]));
        QVERIFY(main.Shown[1].contains(Q(TestMdb())));

        main.Shown.clear();
        QCOMPARE(window.Action("actAbout")->text(), QString("About Tabulex"));
        window.Action("actAbout")->trigger();
        QCOMPARE(main.Shown[0], QString("About"));
        QVERIFY(main.Shown[1].startsWith("Tabulex ("));
        // The about text must end with a version line in the form "Version 1.2 (Release 3 Build
        // 4)".
        QVERIFY(main.Shown[1].contains(
            QRegularExpression(R"(\nVersion \d+\.\d+ \(Release \d+ Build \d+\)$)")));

        main.Shown.clear();
        TLog::GetLogger().Info("a line for the log viewer");
        window.Action("actShowLog")->trigger();
        QCOMPARE(main.Shown[0], QString("Log"));
        QVERIFY(main.Shown[1].contains("a line for the log viewer"));
    }

    void TheFileViewerHighlightsByTheExtension() {
        // HighlighterFor goes by extension in any case; an extension it does not know gives an
        // empty name.
        const std::pair<const char*, const char*> cases[] = {
            {"a.XML", "XML"}, {"a.json", "JavaScript"}, {"a.sql", "SQL"},
            {"a.ini", "INI"}, {"a.bat", "Batch"},       {"a.csv", ""}};
        for (const auto& [file, highlighting] : cases)
            QCOMPARE(HighlighterFor(file), QString(highlighting));
        TTempDir dir;
        const std::string file = (dir / "out.sql").string();
        std::ofstream(file) << "select 1;\n";
        // A viewer for a .sql file takes the file's path as its title, shows its text unchanged
        // and chooses SQL highlighting.
        std::unique_ptr<TTextViewerForm> viewer(TTextViewerForm::ForFile(nullptr, Q(file)));
        QCOMPARE(viewer->windowTitle(), Q(file));
        QCOMPARE(FindControl<QPlainTextEdit>(viewer.get(), "edtFileContent")->toPlainText(),
                 QString("select 1;\n"));
        QCOMPARE(viewer->Highlighting(), QString("SQL"));

        // An export written as UTF-16 with its byte-order mark reads as text, not as bytes.
        const std::string wide = (dir / "wide.csv").string();
        // The length 10 keeps the embedded zero bytes: a string made from the literal alone would
        // stop at the first zero after 'a'. The bytes are the mark and four two-byte characters,
        // little-endian.
        std::ofstream(wide, std::ios::binary) << std::string("\xFF\xFE"
                                                             "a\0,\0\xE9\0\n\0",
                                                             10);
        std::unique_ptr<TTextViewerForm> wideViewer(TTextViewerForm::ForFile(nullptr, Q(wide)));
        QCOMPARE(FindControl<QPlainTextEdit>(wideViewer.get(), "edtFileContent")->toPlainText(),
                 QString::fromUtf8("a,\xC3\xA9\n"));
    }
};

static TRegisterSuite<MainFormTest> gRegister("MainFormTest");

} // namespace tabulex::test::ui

#include "MainFormTest.moc"
