// The batch file dialog, the Save Session dialog and the scheduled task list.

#include "UiTestSupport.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"
#include "source/DBLogonOption.h"
#include "support/FakeCrontab.h"
#include "ui/schedule/BatchFileCreateDlg.h"
#include "ui/schedule/NewTaskDlg.h"
#include "ui/schedule/SessionSaveDlg.h"
#include "ui/schedule/TaskListDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <filesystem>

namespace tabulex::test::ui {

namespace fs = std::filesystem;
using namespace tabulex::ui;

namespace {

// Looks a control up among all descendants by object name and stops the whole test run with qFatal
// when none matches, so a renamed control fails loudly here instead of as a null dereference in
// the caller.
template <class T>
T* Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    if (!child)
        qFatal("no control %s", name);
    return child;
}

// Sets the text in one step rather than as simulated keystrokes, so textChanged fires but
// textEdited does not; an empty string clears the field.
void Type(QWidget& dialog, const char* edit, const std::string& text) {
    Child<QLineEdit>(dialog, edit)->setText(QString::fromStdString(text));
}

// Sends a real left click through QTest, so the button's clicked signal and every slot connected
// to it run just as for a user.
void Click(QWidget& dialog, const char* button) {
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

//! The visible tasks of the list as "name|schedule|runs".
QStringList Rows(TTaskListDlg& list) {
    // Joins the first three columns of each top-level item; child items are never visited, and an
    // empty tree gives an empty list, as in "A|Daily at 04:05|/a.sh".
    QStringList rows;
    auto* grid = Child<QTreeWidget>(list, "grdTasks");
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = grid->topLevelItem(i);
        rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
    }
    return rows;
}

} // namespace

// Qt Test runs each private slot as one case, in declaration order; each case builds its own
// dialogs, temporary folder and message recorder.
class ScheduleTest : public QObject {
    Q_OBJECT
private slots:
    void TheBatchDialogShowsTheLogonWithoutItsPasswordAndDerivesTheNames() {
        TTempDir dir;
        TAccessDBLogonOption logon;
        logon.Database = (dir / "db.mdb").string();
        logon.Username = "admin";
        logon.Password = "se cret\" x";
        TLogonBatchFileCreateDlg dialog(&logon, nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Create Batch File"));
        // The log and batch names come from the session name with its extension swapped:
        // /data/orders.uld gives /data/orders.log and /data/orders.sh.
        dialog.SetSessionFile("/data/orders.uld");
        QCOMPARE(Child<QLineEdit>(dialog, "edtLogFile")->text(), QString("/data/orders.log"));
        QCOMPARE(Child<QLineEdit>(dialog, "edtBatchFile")->text(), QString("/data/orders.sh"));
        QCOMPARE(Child<QLabel>(dialog, "lblSourceDBType")->text(), QString("Access (Source DB)"));
        const QString shown = Child<QLabel>(dialog, "lblSourceDBOptionString")->text();
        // The password holds a space and a double quote; the label must show only the masked
        // value, and the check for "cret" proves no fragment of the real one leaks.
        QVERIFY(shown.contains("access_password=\"******\""));
        QVERIFY(!shown.contains("cret"));
        QVERIFY(Child<QWidget>(dialog, "pnlDestDB")->isHidden());
        // In a Qt button text "&&" is one literal ampersand; a single "&" would mark a mnemonic
        // instead.
        QCOMPARE(Child<QPushButton>(dialog, "btnScheduleTask")->text(),
                 QString("Create && Schedule Task"));
        // With "TASK" as the fourth argument the session label becomes "&Task File", whose "&"
        // marks the mnemonic letter.
        TLogonBatchFileCreateDlg task(&logon, nullptr, nullptr, "TASK");
        QCOMPARE(Child<QLabel>(task, "lblSessionFile")->text(), QString("&Task File"));
    }

    void OkChecksEachBoxThenWritesTheScriptAndShowsIt() {
        TMessageRecorder recorder;
        TTempDir dir;
        TAccessDBLogonOption logon;
        logon.Database = (dir / "db.mdb").string();
        logon.Password = "secret";
        WriteBytes(logon.Database, "x");
        const std::string session = (dir / "my session.uld").string();
        WriteBytes(session, "[Unload]\r\n");
        TLogonBatchFileCreateDlg dialog(&logon, nullptr);
        std::string shownScript;
        // The hook replaces the viewer, so nothing opens and the test only records which file the
        // dialog asked to show.
        dialog.ShowScript = [&](QWidget*, const std::string& file) { shownScript = file; };
        dialog.SetSessionFile(session);
        // An empty batch name must stop OK with a message; result() stays Rejected, the value of a
        // dialog never closed, and no script is shown.
        Type(dialog, "edtBatchFile", "");
        Click(dialog, "btnOK");
        QCOMPARE(recorder.Messages, QStringList{"Please enter batch file name."});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(shownScript.empty());

        recorder.Messages.clear();
        // The space in "my session" checks that the script quotes the path: it must hold
        // session='<full path>'.
        const std::string script = (dir / "my session.sh").string();
        Type(dialog, "edtBatchFile", script);
        Click(dialog, "btnOK");
        QCOMPARE(recorder.Messages,
                 QStringList{QString::fromStdString("File " + script + " Created.")});
        QCOMPARE(shownScript, script);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(ReadBytes(script).find("session='" + session + "'") != std::string::npos);
        // Creating the script also writes a [SourceDB] section into the session file, but never
        // the password "secret".
        QVERIFY(ReadBytes(session).find("[SourceDB]") != std::string::npos);
        QVERIFY(ReadBytes(session).find("secret") == std::string::npos);
    }

    void CreateAndScheduleHandsTheScriptToTheTaskList() {
        TMessageRecorder recorder;
        TTempDir dir;
        const std::string session = (dir / "a.uld").string();
        WriteBytes(session, "[Unload]\r\n");
        // With no logon at all, Create & Schedule still works: the hook gets the derived a.sh, and
        // unlike OK no "Created" message is shown.
        TLogonBatchFileCreateDlg dialog(nullptr, nullptr);
        std::string scheduled;
        dialog.ScheduleTask = [&](QWidget*, const std::string& file) { scheduled = file; };
        dialog.SetSessionFile(session);
        Click(dialog, "btnScheduleTask");
        QCOMPARE(scheduled, (dir / "a.sh").string());
        QVERIFY(recorder.Messages.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void SaveSessionCompletesABareNameInTheDocumentsFolder() {
        TMessageRecorder recorder;
        // The newline in the description turns into two spaces in the label: "From Table1\nTo
        // out.csv" shows as "From Table1  To out.csv".
        TSessionSaveDlg dialog(nullptr, "From Table1\nTo out.csv", "",
                               "Export From Table Session(*.uld)|*.uld", "uld");
        QCOMPARE(Child<QLabel>(dialog, "lblSessionDesc")->text(),
                 QString("Save Session (From Table1  To out.csv)"));
        QCOMPARE(Child<QPushButton>(dialog, "btnBatch")->text(),
                 QString("Save && Make Batch File"));
        // Each case gives the typed text, the expected completed name (empty means unchecked) and
        // the expected message (empty means the check passes); a bare name goes to
        // Documents/Tabulex with "_" for the space and ".uld" added, and a missing folder still
        // gets ".uld" but fails with the system's error text.
        struct TCase {
            std::string Typed, Name, Message;
        } cases[] = {
            {"  ", "", "Please choose/enter Sessoin file."},
            {"my orders", (DocumentsFolder() / "Tabulex" / "my_orders.uld").string(), ""},
            {"/no/such/folder/x", "/no/such/folder/x.uld",
             "Can not create Session file \"/no/such/folder/x.uld\": No such file or directory, "
             "please select another file."},
        };
        for (const TCase& c : cases) {
            recorder.Messages.clear();
            Type(dialog, "edtSessionFile", c.Typed);
            // CheckName must return true exactly when no message was expected; joining the
            // messages checks their count and text at once.
            QCOMPARE(dialog.CheckName(), c.Message.empty());
            if (!c.Name.empty())
                QCOMPARE(dialog.FileName(), c.Name);
            QCOMPARE(recorder.Messages.join(""), QString::fromStdString(c.Message));
        }
        // Removes what the bare-name case leaves in the real Documents folder, so no later run
        // depends on it.
        fs::remove(DocumentsFolder() / "Tabulex" / "my_orders.uld");
        fs::create_directories(DocumentsFolder());
        Type(dialog, "edtSessionFile", (DocumentsFolder() / "b.ulq").string());
        // Save && Make Batch File accepts the dialog and sets BatchRequested, here for a name that
        // already carries an extension.
        Click(dialog, "btnBatch");
        QVERIFY(dialog.BatchRequested());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        fs::remove(DocumentsFolder() / "b.ulq");
    }

    void TheTaskListAddsChangesRunsAndDeletesItsTasks() {
        TMessageRecorder recorder;
        TTempDir dir;
        // A MAILTO line and a job the program did not make; the list must show neither, and after
        // add, edit and delete the file must be byte for byte the same.
        const std::string foreign = "MAILTO=\"\"\n0 1 * * * /usr/bin/backup\n";
        WriteBytes(dir / "crontab.txt", foreign);
        const fs::path marker = dir / "ran";
        const fs::path script = dir / "nightly run.sh";
        // The script only touches the marker, whose existence later proves Run Now executed it;
        // the marker path is shell-quoted and the script name holds a space.
        WriteBytes(script, "#!/bin/sh\ntouch " + ShellQuote(marker.string()) + "\n");
        // Replaces all permissions with read, write and execute for the owner, so the script can
        // run.
        fs::permissions(script, fs::perms::owner_all);
        // The crontab command made by FakeCrontab(dir) keeps its table in dir/crontab.txt, which
        // the file checks below read and write.
        TTaskListDlg list(nullptr, TTaskScheduler(TCrontab(FakeCrontab(dir))));
        QVERIFY(Rows(list).isEmpty());

        // The callback stands in for running the New Task dialog: it fills the controls, clicks OK
        // and returns the result; kind 1 and weekday 5 show in the row as "Weekly on Friday".
        TTaskListDlg::SetRunTaskDialog([](TNewTaskDlg& task) {
            Child<QComboBox>(task, "cbbKind")->setCurrentIndex(1);
            Child<QComboBox>(task, "cbbWeekDay")->setCurrentIndex(5);
            Child<QTimeEdit>(task, "tmeTime")->setTime(QTime(23, 45));
            Click(task, "btnOK");
            return task.result();
        });
        // The task name defaults to the script's stem: "nightly run.sh" gives "nightly run".
        QVERIFY(list.NewTask(script.string()));
        QCOMPARE(Rows(list), QStringList{QString::fromStdString(
                                 "nightly run|Weekly on Friday at 23:45|" + script.string())});

        // Editing renames the task to Often and picks kind 3 with 20 minutes, shown as "Every 20
        // minutes"; the script column stays as it was.
        TTaskListDlg::SetRunTaskDialog([](TNewTaskDlg& task) {
            Type(task, "edtTaskName", "Often");
            Child<QComboBox>(task, "cbbKind")->setCurrentIndex(3);
            Child<QSpinBox>(task, "speMinutes")->setValue(20);
            Click(task, "btnOK");
            return task.result();
        });
        QVERIFY(list.EditTask());
        QCOMPARE(Rows(list),
                 QStringList{QString::fromStdString("Often|Every 20 minutes|" + script.string())});
        // An empty function puts the real dialog back for later tests.
        TTaskListDlg::SetRunTaskDialog({});

        // The script may end after the click returns, so the loop polls up to 200 × 50 ms = 10 s
        // for the marker.
        Click(list, "btnRunNow");
        for (int i = 0; i < 200 && !fs::exists(marker); ++i)
            QTest::qWait(50);
        QVERIFY(fs::exists(marker));

        // The confirm hook answers yes, so Delete proceeds without a question box.
        tabulex::ui::TUiMessages::SetConfirm([](QWidget*, const QString&) { return true; });
        Click(list, "btnDelete");
        QVERIFY(Rows(list).isEmpty());
        QCOMPARE(ReadBytes(dir / "crontab.txt"), foreign);
        QVERIFY(recorder.Messages.isEmpty());
    }

    void TheCrontabCommandIsASettingAndItsAbsenceIsSaid() {
        TTempDir dir;
        // The settings path joins kAppKeyPath and "Schedule" with a backslash.
        const std::string key = std::string(kAppKeyPath) + "\\Schedule";
        // Points CrontabCommand at a path that does not exist; the dialog must still open and say
        // so in lblStatus.
        TSettingsStore::Instance().WriteString(key, "CrontabCommand",
                                               (dir / "missing-crontab").string());
        TTaskListDlg missing;
        QVERIFY(Child<QLabel>(missing, "lblStatus")->text().contains("is not installed"));
        // The name comes from the "#tabulex-task A" tag, minute 5 and hour 4 give "Daily at
        // 04:05", and the quoted path shows without its quotes.
        WriteBytes(dir / "crontab.txt", "5 4 * * * '/a.sh' #tabulex-task A\n");
        TSettingsStore::Instance().WriteString(key, "CrontabCommand", FakeCrontab(dir));
        TTaskListDlg list;
        QCOMPARE(Rows(list), QStringList{"A|Daily at 04:05|/a.sh"});
        // Clears the setting so later tests do not use the fake command.
        TSettingsStore::Instance().WriteString(key, "CrontabCommand", "");
    }
};

static TRegisterSuite<ScheduleTest> gRegister("ScheduleTest");

} // namespace tabulex::test::ui

#include "ScheduleTest.moc"
