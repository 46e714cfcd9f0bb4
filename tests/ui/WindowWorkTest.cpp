// The window's database work runs on the connection's worker: the window goes on while it
// runs, session files open through the real logon path, and runs report what they did.

#include "UiTestSupport.h"
#include "WizardSupport.h"
#include "app/DumpwellSessionObjectFactory.h"
#include "app/StartSettings.h"
#include "platform/SettingsStore.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "support/TestSupport.h"
#include "ui/logon/AccessLogonForm.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/MainForm.h"
#include "ui/main/StartTaskDlg.h"
#include "ui/viewer/TableDataModel.h"
#include "ui/viewer/ViewDataForm.h"
#include "ui/wizard/ConvertWizards.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/stat.h>

namespace tabulex::test::ui {

using namespace tabulex::ui;
namespace fs = std::filesystem;

namespace {

// Upper bound, in milliseconds, for each wait on work the worker does (two minutes); the
// wizard-run check below waits five times this long.
constexpr int kWaitMs = 120'000;

// Each test passes its own name, so the directory is private to that test. Removing it first means
// files from an earlier run cannot satisfy or disturb the checks.
fs::path TestDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / "tabulex-ui-tests" / "window-work" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

//! The objects the window program publishes at start, with nothing logged on.
class TProgramObjects {
public:
    // Publishes the three objects as the process-wide current or source objects. The convert
    // factory is given the database factory's logon connection, so conversions use the same
    // connection the window logs on with.
    TProgramObjects() : Db("Access") {
        TSessionObjectFactory::SetCurrent(&Factory);
        TDBObjectFactory::SetSource(&Db);
        Convert.SetConnection(&Db.Logon().Connection());
        TDBConvertObjectFactory::SetSource(&Convert);
    }
    // Clears the global pointers in reverse order before the members are destroyed, so no global
    // still points at a destroyed object.
    ~TProgramObjects() {
        TDBConvertObjectFactory::SetSource(nullptr);
        TDBObjectFactory::SetSource(nullptr);
        TSessionObjectFactory::SetCurrent(nullptr);
    }
    // The globals point at this instance's members, so a copy's destructor would clear them while
    // the original is still in use.
    TProgramObjects(const TProgramObjects&) = delete;
    TProgramObjects& operator=(const TProgramObjects&) = delete;

    TDumpwellSessionObjectFactory Factory;
    TDBObjectFactory Db;
    // Declared after Db, so it is destroyed before Db and never outlives the connection it was
    // given in the constructor.
    TDBConvertObjectFactory Convert;
};

//! What a wizard shows once its session file is loaded (the summary page is current).
struct TShownSession {
    // Current text of the source page's table combo; File and Delimiter come from the destination
    // page's file edit and delimiter combo.
    QString Table;
    QString File;
    QString Delimiter;
};

//! Catches the modal wizard the window opens, reads its pages once the summary shows and
//! closes it.
class TWizardWatcher {
public:
    // A 1 ms timer still fires inside the nested event loop of a modal wizard. That lets the test
    // read the wizard and close it while the call that opened it has not yet returned.
    TWizardWatcher() {
        FPoll.setInterval(1);
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Look(); });
        FPoll.start();
    }
    std::vector<TShownSession> Shown;

private:
    // Only a visible wizard on its second-to-last page is read. Rejecting it ends the wizard, and
    // the visibility check keeps a closed dialog from being recorded again on a later tick.
    void Look() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TWizardDlg*>(top);
            if (!dialog || !dialog->isVisible() ||
                dialog->CurrentIndex() != dialog->PageCount() - 2)
                continue;
            QWidget* source = dialog->Page(0);
            QWidget* dest = dialog->Page(1);
            Shown.push_back({FindControl<QComboBox>(source, "cbbSourceTable")->currentText(),
                             FindControl<QLineEdit>(dest, "edtDataFile")->text(),
                             FindControl<QComboBox>(dest, "cbbDelimiter")->currentText()});
            dialog->reject();
        }
    }
    QTimer FPoll;
};

//! A one-table session file whose source logon names the database.
fs::path WriteTableSession(const fs::path& dir, const fs::path& database) {
    // The file uses CRLF line ends. It converts table Orders to a '#'-delimited CSV named
    // orders.csv beside it. Its [SourceDB] section names the database, so opening the file can log
    // on without asking.
    const fs::path file = dir / "orders.uld";
    WriteBytes(file, "[Unload]\r\nConvertType=TableToSelectFile\r\nSourceType=Table\r\n"
                     "DestType=Csv\r\nSourceTable=Orders\r\nDestFile=" +
                         (dir / "orders.csv").string() +
                         "\r\nDestDelimiter=#\r\n[SourceDB]\r\nDatabase=" + database.string() +
                         "\r\n");
    return file;
}

//! A database of one table, Big, for the responsiveness tests. TABULEX_RESPONSIVENESS_ROWS
//! (1000000, say) measures a large one by hand, and only then is the bound asserted: the
//! figure depends on the machine.
struct TBigTable {
    // Setting the variable switches to the hand-measured mode and takes its row count; otherwise
    // the caller's count is used. The database gets a fresh directory under the given name.
    TBigTable(const std::string& name, long rows) {
        const char* wanted = std::getenv("TABULEX_RESPONSIVENESS_ROWS");
        ByHand = wanted != nullptr;
        Rows = ByHand ? std::atol(wanted) : rows;
        Database = TestDir(name) / "big.mdb";
        MakeSalesDatabase(Database, {{"Big", Rows}});
    }
    fs::path Database;
    long Rows = 0;
    bool ByHand = false;
};

//! The longest time an event posted to the window's thread waited while work ran.
class TLatencyProbe {
public:
    // The 5 ms interval is subtracted from each gap between ticks, leaving how late the tick was.
    // For example, a 37 ms gap raises Longest to at least 32. The first tick measures from
    // construction, and nothing is measured while no event loop runs.
    TLatencyProbe() {
        FTick.setInterval(5);
        QObject::connect(&FTick, &QTimer::timeout,
                         [this] { Longest = std::max(Longest, FSince.restart() - 5); });
        FSince.start();
        FTick.start();
    }
    qint64 Longest = 0;

private:
    QTimer FTick;
    QElapsedTimer FSince;
};

} // namespace

class WindowWorkTest : public QObject {
    Q_OBJECT
private slots:
    // The refusing logon hook counts calls, so any logon dialog would show up in logonDialogs and
    // fail the logon. A pass therefore means the session's own [SourceDB] logged on both at start
    // and on the drop.
    void ASessionFileAtStartOrDroppedWhileLoggedOffOpensWithItsOwnLogon() {
        TMessageRecorder recorder;
        const fs::path dir = TestDir("start");
        const fs::path database = dir / "sales.mdb";
        MakeSalesDatabase(database, {{"Customers", 3}, {"Orders", 25}});
        const fs::path session = WriteTableSession(dir, database);
        TProgramObjects program;
        int logonDialogs = 0;
        TMainFormServices services;
        services.Logon = [&](QWidget*, TDBLogon&) {
            ++logonDialogs;
            return false;
        };
        services.OpenSessionInWizard = OpenSessionInWizard;
        // Created before the window, so it is already polling when the start-up session opens its
        // modal wizard.
        TWizardWatcher watcher;
        {
            TMainForm window(program.Db, services);
            window.OpenAtStart({session.string()});
            window.show();
            QTRY_VERIFY_WITH_TIMEOUT(!watcher.Shown.empty(), kWaitMs);
            QVERIFY(window.LoggedOn());
            QCOMPARE(window.windowTitle(), Q("Tabulex -- " + database.string()));
            QVERIFY(window.Logoff());
            // A drop on the logged-off window logs on as the session says, then opens it.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(Q(session.string()))});
            // The enter event is sent first, as in a real drag. Its acceptance shows the window
            // takes the file URL before the drop itself is delivered.
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&window, &enter);
            QVERIFY(enter.isAccepted());
            QApplication::sendEvent(&window, &drop);
            QVERIFY(drop.isAccepted());
            QTRY_COMPARE_WITH_TIMEOUT(watcher.Shown.size(), std::size_t(2), kWaitMs);
            QVERIFY(window.LoggedOn());
            // Lets queued work finish while the window still exists, since leaving the scope
            // destroys it.
            window.Worker().WaitIdle();
        }
        // Both the start-up wizard and the wizard opened by the drop must show the values written
        // into the session file.
        for (const TShownSession& shown : watcher.Shown) {
            QCOMPARE(shown.Table, QString("Orders"));
            QCOMPARE(shown.File, Q((dir / "orders.csv").string()));
            QCOMPARE(shown.Delimiter, QString("#"));
        }
        QCOMPARE(logonDialogs, 0);
        QVERIFY2(recorder.Messages.isEmpty(), qPrintable(recorder.Messages.join("; ")));
    }

    // A FIFO read blocks until a writer appears, and /dev/zero and /dev/urandom never end. Each
    // path must be refused before any read; each refusal adds one message, so three in all.
    void APipeOrADeviceIsNotOpenedAsASessionFile() {
        TMessageRecorder recorder;
        const fs::path dir = TestDir("fifo");
        const fs::path pipe = dir / "p.uld";
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        const fs::path link = dir / "zero.uld";
        fs::create_symlink("/dev/zero", link);
        TProgramObjects program;
        int opened = 0;
        TMainFormServices services;
        // Counts calls and reports success, so any path that reached the wizard would show up in
        // opened.
        services.OpenSessionInWizard = [&](QWidget*, const std::string&) { return ++opened > 0; };
        TMainForm window(program.Db, services);
        for (const fs::path& file : {pipe, link, fs::path("/dev/urandom")})
            QVERIFY(!window.OpenSessionFile(file.string()));
        // Runs pending events, so an open queued for later would have happened before opened is
        // checked.
        QTest::qWait(0);
        QCOMPARE(opened, 0);
        QCOMPARE(recorder.Messages.size(), 3);
        QVERIFY2(recorder.Messages[0].endsWith("is not a regular file."),
                 qPrintable(recorder.Messages[0]));
    }

    void TheWindowNeverWaitsForItsWorker() {
        // The worker is held up; every command returns at once and finishes once it is free.
        TMessageRecorder recorder;
        const fs::path dir = TestDir("never-waits");
        const fs::path database = dir / "sales.mdb";
        MakeSalesDatabase(database, {{"Big", 3000}});
        TProgramObjects program;
        TMainFormServices services;
        bool connectPending = false;
        std::unique_ptr<TMainForm> window;
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        // Posts a task that blocks the worker until the current held future is ready, or two
        // minutes pass. held is copied when the task is posted, so assigning held a new future
        // later sets up a separate gate for the next hold.
        auto holdWorker = [&] {
            window->Worker().Post([held] { held.wait_for(std::chrono::minutes(2)); }, nullptr, {});
        };
        services.Logon = [&](QWidget* parent, TDBLogon& logon) {
            TAccessLogonForm dialog(logon, parent);
            FindControl<QLineEdit>(&dialog, "edtAccessFile")->setText(Q(database.string()));
            QSignalSpy finished(&dialog, &TAccessLogonForm::ConnectFinished);
            // The connect waits behind held work, its controls disabled.
            holdWorker();
            dialog.Connect();
            // Records, before the worker is released, that Connect returned without finishing,
            // that the dialog reports it is connecting and that the file edit is disabled.
            connectPending = finished.isEmpty() && dialog.Connecting() &&
                             !FindControl<QLineEdit>(&dialog, "edtAccessFile")->isEnabled();
            release.set_value();
            // The first argument of ConnectFinished is the outcome of the connect.
            return finished.wait(kWaitMs) && finished.first().first().toBool();
        };
        window = std::make_unique<TMainForm>(program.Db, services);
        QVERIFY(window->Logon());
        QVERIFY(connectPending);
        // Listing and viewing while the worker is held: nothing is there yet.
        std::promise<void> second;
        held = second.get_future().share();
        // The listing is queued behind the held task, so the tree stays disabled until the worker
        // is free and the listing arrives.
        holdWorker();
        window->ObjectView().Reload();
        QVERIFY(!FindControl<QTreeWidget>(window.get(), "tvDB")->isEnabled());
        second.set_value();
        window->Worker().WaitIdle();
        // Selecting the table only works once WaitIdle has let the listing fill the tree.
        QVERIFY(window->ObjectView().Select("Big"));
        std::promise<void> third;
        held = third.get_future().share();
        holdWorker();
        // The viewer opens at once with no rows; its row count appears only after the worker is
        // released and Counted fires, giving all 3000.
        window->ViewTableData();
        auto* viewer = window->findChild<TViewDataForm*>();
        QVERIFY(viewer);
        QCOMPARE(viewer->Model().rowCount(), 0);
        third.set_value();
        QSignalSpy counted(&viewer->Model(), &TTableDataModel::Counted);
        QVERIFY(counted.wait(kWaitMs));
        QCOMPARE(viewer->Model().rowCount(), 3000);
        QVERIFY(recorder.Messages.isEmpty());
    }

    void EventsReachTheWindowWhileItLogsOnListsAndViewsALargeTable() {
        // 100,000 rows unless TABULEX_RESPONSIVENESS_ROWS gives another count.
        const TBigTable big("responsive", 100'000);
        const long rows = big.Rows;
        const fs::path& database = big.Database;
        TProgramObjects program;
        TMainFormServices services;
        services.Logon = [&](QWidget* parent, TDBLogon& logon) {
            TAccessLogonForm dialog(logon, parent);
            FindControl<QLineEdit>(&dialog, "edtAccessFile")->setText(Q(database.string()));
            QSignalSpy finished(&dialog, &TAccessLogonForm::ConnectFinished);
            dialog.Connect();
            return finished.wait(kWaitMs) && finished.first().first().toBool();
        };
        TMainForm window(program.Db, services);
        QElapsedTimer total;
        total.start();
        // Started before logon, so logon, listing, viewing and the grid jumps all count towards
        // Longest.
        TLatencyProbe probe;
        QVERIFY(window.Logon());
        window.Worker().WaitIdle();
        // On screen, so that the grid paints (and asks for) the rows in view.
        SaveShowLaunch(false);
        window.resize(900, 600);
        window.show();
        QTest::qWait(0);
        SaveShowLaunch(true);
        // Longest so far covers logon and listing; opened below also covers viewing and counting.
        const qint64 logon = probe.Longest;
        QVERIFY(window.ObjectView().Select("Big"));
        window.ViewTableData();
        auto* viewer = window.findChild<TViewDataForm*>();
        QSignalSpy counted(&viewer->Model(), &TTableDataModel::Counted);
        QVERIFY(counted.wait(kWaitMs));
        const qint64 opened = probe.Longest;
        QSignalSpy blocks(&viewer->Model(), &TTableDataModel::BlockRead);
        QTableView* grid = viewer->Grid();
        grid->setFocus();
        grid->setCurrentIndex(viewer->Model().index(0, 0));
        // Ctrl+End moves to the last row, then Ctrl+Home back to row 0. Reading the cell asks the
        // model to fetch that row, and the test polls until its block is cached. The first column
        // holds the row number from 1, so row 99,999 reads 100,000.
        for (Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            QTest::keyClick(grid, key, Qt::ControlModifier);
            const int row = key == Qt::Key_End ? static_cast<int>(rows) - 1 : 0;
            QCOMPARE(grid->currentIndex().row(), row);
            viewer->Model().index(row, 0).data();
            QTRY_VERIFY_WITH_TIMEOUT(viewer->Model().IsCached(row), kWaitMs);
            QCOMPARE(viewer->Model().index(row, 0).data().toInt(), row + 1);
        }
        // Only hand-measured runs assert the 100 ms bound, since the figure depends on the
        // machine.
        qInfo("%ld rows: longest wait of a window event %lld ms (logon and listing %lld ms, "
              "view and count %lld ms), all steps %lld ms",
              rows, static_cast<long long>(probe.Longest), static_cast<long long>(logon),
              static_cast<long long>(opened), static_cast<long long>(total.elapsed()));
        // The figure depends on the machine: it is judged when measured by hand.
        if (big.ByHand)
            QVERIFY2(probe.Longest < 100, QByteArray::number(probe.Longest));
    }

    void EventsReachTheWindowWhileAWizardPreviewsAndRunsALargeTable() {
        // 20,000 rows unless TABULEX_RESPONSIVENESS_ROWS gives another count.
        const TBigTable big("responsive-wizard", 20'000);
        const long rows = big.Rows;
        const fs::path& database = big.Database;
        TMessageRecorder recorder;
        TWizardFixture w("TableToSelectFile", "Csv", database.string());
        // The first paint of the window is no database work: it is done before measuring.
        w.Dialog().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Dialog()));
        // The first paint is done before the probe starts, so it is not counted as a wait caused
        // by database work.
        QTest::qWait(200);
        QElapsedTimer total;
        total.start();
        TLatencyProbe probe;
        // Choosing the table starts the preview on the wizard's worker. The grid must then hold 10
        // preview rows once the worker is no longer busy.
        w.Control<QComboBox>("Source", "cbbSourceTable")->setCurrentText("Big");
        QTRY_VERIFY_WITH_TIMEOUT(!w.Wizard->Configuration().Worker().Busy(), kWaitMs);
        QCOMPARE(w.Control<QTableWidget>("Source", "grdData")->rowCount(), 10);
        const qint64 preview = probe.Longest;
        w.Click("btnNext");
        const fs::path target = database.parent_path() / "big.csv";
        w.Control<QLineEdit>("Dest", "edtDataFile")->setText(Q(target.string()));
        // With a header line checked, the file holds one line more than the table has rows.
        const long header = w.Control<QCheckBox>("Dest", "chkHeader")->isChecked() ? 1 : 0;
        w.Click("btnNext");
        QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("Summary"));
        const qint64 pages = probe.Longest;
        QSignalSpy finished(&w.Runner(), &TSessionRunner::Finished);
        w.Click("btnNext");
        // Finished may already have been emitted during the click, so the count is checked before
        // waiting, up to ten minutes.
        QVERIFY(finished.count() > 0 || finished.wait(kWaitMs * 5));
        QVERIFY(finished.first().at(0).toBool());
        QVERIFY(recorder.Messages.isEmpty());
        std::ifstream written(target, std::ios::binary);
        // Counts newline bytes; with the header checked, 20,000 rows give 20,001 lines.
        const long lines = std::count(std::istreambuf_iterator<char>(written),
                                      std::istreambuf_iterator<char>(), '\n');
        QCOMPARE(lines, rows + header);
        qInfo("%ld rows: longest wait of a window event %lld ms (preview %lld ms, preview and "
              "pages %lld ms), preview and run %lld ms",
              rows, static_cast<long long>(probe.Longest), static_cast<long long>(preview),
              static_cast<long long>(pages), static_cast<long long>(total.elapsed()));
        if (big.ByHand)
            QVERIFY2(probe.Longest < 100, QByteArray::number(probe.Longest));
    }

    // Customers and Orders are listed in that order, so the Rows column must read 3 then 25.
    void AFinishedSetRunShowsEachItemsResultAndRowsAndTheRunPageItsRows() {
        TMessageRecorder recorder;
        const fs::path dir = TestDir("results");
        const fs::path database = dir / "sales.mdb";
        MakeSalesDatabase(database, {{"Customers", 3}, {"Orders", 25}});
        TWizardFixture w("TableSetToSelectFileSet", "Csv", database.string());
        w.Dialog().show();
        w.Click("btnNext");
        w.Control<QLineEdit>("Dest", "edtDataFolder")->setText(Q(dir.string()));
        w.Click("btnNext");
        w.Click("btnNext");
        QSignalSpy finished(&w.Runner(), &TSessionRunner::Finished);
        w.Click("btnNext");
        QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
        auto* map = w.Control<QTableWidget>("ItemMap", "grdTables");
        QVERIFY(!map->isColumnHidden(TNToNItemMapController::Result));
        QVERIFY(!map->isColumnHidden(TNToNItemMapController::Rows));
        QCOMPARE(map->rowCount(), 2);
        QCOMPARE(map->item(0, TNToNItemMapController::Rows)->text(), QString("3"));
        QCOMPARE(map->item(1, TNToNItemMapController::Rows)->text(), QString("25"));
        QVERIFY(!map->item(1, TNToNItemMapController::Result)->text().isEmpty());
        // The first nine characters of the run-page message give the rows done against the total
        // for the last item, Orders.
        QCOMPARE(w.Control<QLabel>("Convert", "lblMessage")->text().left(9), QString("25 / 25 r"));
        QVERIFY2(recorder.Messages.isEmpty(), qPrintable(recorder.Messages.join("; ")));
    }

    void TheStartTaskSettingReadsTheMinusOneTheCommandLineWrites() {
        // Writes the setting as "-1", as the command line does. The checkbox and ShowOnStart must
        // read that as "don't show".
        SaveShowLaunch(false);
        QCOMPARE(TSettingsStore::Instance().ReadString(kAppKeyPath, "NotShowLaunch"),
                 std::string("-1"));
        QVERIFY(!TStartTaskDlg::ShowOnStart());
        TStartTaskDlg dialog;
        QVERIFY(FindControl<QCheckBox>(&dialog, "chkNotShow")->isChecked());
        // Unchecking the box changes ShowOnStart at once, with no OK pressed, so the setting is
        // written when the box is toggled.
        FindControl<QCheckBox>(&dialog, "chkNotShow")->setChecked(false);
        QVERIFY(TStartTaskDlg::ShowOnStart());
    }
};

// Registers the suite under this name when the program starts.
static TRegisterSuite<WindowWorkTest> gRegister("WindowWorkTest");

} // namespace tabulex::test::ui

#include "WindowWorkTest.moc"
