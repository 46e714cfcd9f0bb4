// Renders every destination page and the main window's windows, filled from a table of an Access
// database, into PNG files: tabulex-ui-shots OUTPUT_FOLDER DATABASE [TABLE]. Used by
// scripts/screenshots.sh.

#include "app/DumpwellSessionObjectFactory.h"
#include "db/DbConnection.h"
#include "log/Log.h"
#include "session/ConvertSession.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "source/TableCreator.h"
#include "ui/dest/DestPages.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/logon/AccessLogonForm.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/MainForm.h"
#include "ui/main/StartTaskDlg.h"
#include "ui/report/ErrorReporting.h"
#include "ui/run/DbWorker.h"
#include "ui/schedule/BatchFileCreateDlg.h"
#include "ui/schedule/NewTaskDlg.h"
#include "ui/schedule/SessionSaveDlg.h"
#include "ui/schedule/TaskListDlg.h"
#include "ui/session/NewSession.h"
#include "ui/sql/SqlForm.h"
#include "ui/tables/CreateTableDlg.h"
#include "ui/update/NotifyUpdateDlg.h"
#include "ui/viewer/ViewDataForm.h"
#include "ui/wizard/DestinationWizard.h"
#include "ui/wizard/WizardShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace tabulex;

// Shows the widget and processes pending events once, so layout and painting are done before
// grab() captures it into the PNG. The path is printed and flushed at once, so a script reading
// stdout sees each file as it is written.
void Render(QWidget& window, const std::filesystem::path& file) {
    window.show();
    QApplication::processEvents();
    window.grab().save(QString::fromStdString(file.string()));
    std::printf("%s\n", file.c_str());
    std::fflush(stdout);
}

//! Runs a SQL window's text and waits for its result.
void RunSql(ui::TSqlForm& form, const std::string& sql) {
    // The editor is looked up by object name and must exist. The event loop is connected before
    // Run(), so a finish signalled while the query runs in the background is not missed.
    form.findChild<QPlainTextEdit*>("edtSql")->setPlainText(ui::Q(sql));
    QEventLoop loop;
    QObject::connect(&form, &ui::TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    form.Run();
    // If Run() finished before returning, the signal fired with no loop running; waiting then
    // would block forever, so the loop runs only while the form is still busy.
    if (form.Running())
        loop.exec();
}

//! The SQL window with a result and with an error, and the Create Table dialog.
void RenderSqlWindows(ui::TMainForm& window, const std::filesystem::path& out,
                      const std::string& table) {
    // The first query reads the table. The second names a table with "_missing" appended to its
    // name, so the second shot shows the window's error state.
    ui::TSqlForm* form = window.NewSqlWindow();
    RunSql(*form, "select * from [" + table + "]");
    window.Worker().WaitIdle();
    Render(window, out / "SqlWindow.png");
    RunSql(*form, "select * from [" + table + "_missing]");
    Render(window, out / "SqlWindowError.png");

    // The dialog gets four columns; only OrderId passes true for both flags. The first shot shows
    // the column grid and the second, after ShowSql(true), the generated statement.
    TAccessTableCreator creator;
    ui::TCreateTableDlg dialog(creator, false);
    dialog.findChild<QLineEdit*>("edtTableName")->setText("OrderLines");
    dialog.SetColumn(dialog.InsertColumn(), "OrderId", "Integer", true, true);
    dialog.SetColumn(dialog.InsertColumn(), "Product", "Text(255)", false, false);
    dialog.SetColumn(dialog.InsertColumn(), "Shipped", "DateTime", false, false);
    dialog.SetColumn(dialog.InsertColumn(), "Note", "Memo", false, false);
    dialog.resize(680, 460);
    Render(dialog, out / "CreateTable.png");
    dialog.ShowSql(true);
    Render(dialog, out / "CreateTableSql.png");
}

//! The main window logged on with a table's rows open, the data viewer, the logon dialog and
//! the start-task dialog.
void RenderMainWindow(TDBObjectFactory& db, const std::filesystem::path& out,
                      const std::string& table) {
    // The stubs make the wizard and session calls return false and starting a task do nothing, so
    // no other window opens during the shots.
    ui::TMainFormServices services;
    services.RunConvertWizard = [](QWidget*, const std::string&, const std::string&,
                                   const std::string&, const std::string&) { return false; };
    services.OpenSessionInWizard = [](QWidget*, const std::string&) { return false; };
    // The window closes the connection before its logon; the shots open it again as it was.
    services.Logon = [](QWidget*, TDBLogon& logon) {
        logon.Connection().Open();
        return logon.Connection().Connected();
    };
    services.StartTask = [](QWidget*) {};
    ui::TMainForm window(db, std::move(services));
    window.resize(1000, 640);
    // Each step that starts background work is followed by WaitIdle, so the grab shows the table's
    // rows rather than a grid still loading.
    window.Logon();
    window.Worker().WaitIdle();
    window.ObjectView().Select(ui::Q(table));
    window.ViewTableData();
    window.Worker().WaitIdle();
    Render(window, out / "MainWindow.png");

    // The viewer shares the logon's connection. It waits on the main window's worker before its
    // grab.
    ui::TViewDataForm viewer(db.Logon().Connection());
    viewer.ShowStatement("select * from [" + table + "]");
    viewer.resize(760, 420);
    window.Worker().WaitIdle();
    Render(viewer, out / "DataViewer.png");

    RenderSqlWindows(window, out, table);

    ui::TAccessLogonForm logon(db.Logon());
    // The dialog as the user sees it once the secret store has answered.
    while (logon.AskingSecretStore())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The file field shows the database path taken from the logon's options.
    logon.findChild<QLineEdit*>("edtAccessFile")->setText(ui::Q(db.Logon().Option().Database));
    Render(logon, out / "Logon.png");

    ui::TStartTaskDlg start;
    Render(start, out / "StartTask.png");
}

//! A crontab command over a scratch file that holds two tasks, so that the list shows rows.
std::string SampleCrontab(const std::filesystem::path& folder) {
    // Writes a crontab listing with a MAILTO line and two lines tagged "#tabulex-task", and a
    // shell script that prints that listing only when given -l. The script's path is returned as
    // the command for TCrontab.
    const std::filesystem::path table = folder / "crontab.txt";
    std::ofstream(table) << "MAILTO=\"\"\n"
                         << "30 2 * * * '/home/me/Documents/Tabulex/orders.sh' "
                            "#tabulex-task orders\n"
                         << "*/15 * * * * '/home/me/Documents/Tabulex/stock levels.sh' "
                            "#tabulex-task stock levels\n";
    const std::filesystem::path command = folder / "sample-crontab";
    std::ofstream(command) << "#!/bin/sh\n[ \"$1\" = -l ] && cat '" << table.string() << "'\n";
    // The script is made runnable; owner_all replaces its permissions, leaving read, write and
    // execute for the owner only.
    std::filesystem::permissions(command, std::filesystem::perms::owner_all);
    return command.string();
}

//! Create Batch File, Save Session, the task list and task dialog, the update notice and the
//! error report.
void RenderScheduleAndReport(TDBObjectFactory& db, const std::filesystem::path& out) {
    ui::TLogonBatchFileCreateDlg batch(&db.Logon().Option(), nullptr);
    batch.SetSessionFile("/home/me/Documents/Tabulex/orders.uld");
    Render(batch, out / "CreateBatchFile.png");
    ui::TSessionSaveDlg save(nullptr, "From Table: Orders\nTo File: orders.csv",
                             "/home/me/Documents/Tabulex/orders.uld",
                             "Export From Table Session(*.uld)|*.uld", "uld");
    Render(save, out / "SaveSession.png");
    // The task list reads the sample command instead of the user's own crontab, so it shows the
    // two tasks.
    ui::TTaskListDlg tasks(nullptr, TTaskScheduler(TCrontab(SampleCrontab(out))));
    Render(tasks, out / "TaskList.png");
    ui::TNewTaskDlg task;
    task.SetTask({"orders", "/home/me/Documents/Tabulex/orders.sh", {}, "", ""}, false);
    Render(task, out / "NewTask.png");
    ui::TNotifyUpdateDlg notice;
    notice.SetNewer("1.2");
    Render(notice, out / "UpdateNotice.png");
    ui::TErrorReporting reporting;
    // A debug line is logged while a TErrorReporting object is alive, before the exception report
    // dialog is built and rendered.
    TLog::GetLogger().Debug("TGridDataConverter.Init DataReader.Open");
    ui::TExceptionReportDlg report(nullptr, "Convert Has Exception.", {});
    Render(report, out / "ErrorReport.png");
}

} // namespace

// Needs an output folder and a database; a missing argument gives exit code 2. A failing shot sets
// the status to 1 but the remaining shots still run.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: tabulex-ui-shots OUTPUT_FOLDER DATABASE [TABLE]\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("Tabulex");
    const std::filesystem::path out = argv[1];
    // Without a third argument the table is "Table1".
    const std::string table = argc > 3 ? argv[3] : "Table1";
    std::filesystem::create_directories(out);
    // Nobody is there to close a message box: messages go to stderr.
    ui::TUiMessages::SetShow([](QWidget*, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });

    // Each global factory points at a local object here. All three are reset to nullptr before
    // main returns, in reverse order, so none still points at a destroyed object. The convert
    // factory uses the same connection as the source factory's logon.
    TDumpwellSessionObjectFactory factory;
    TSessionObjectFactory::SetCurrent(&factory);
    TDBObjectFactory db("Access");
    TDBObjectFactory::SetSource(&db);
    TDBConvertObjectFactory convert;
    convert.SetConnection(&db.Logon().Connection());
    TDBConvertObjectFactory::SetSource(&convert);
    // The database is opened as the command line would open it, with a "database=" parameter.
    db.Logon().ConnectFromCommandLine(TCommandParams({std::string("database=") + argv[2]}));

    int status = 0;
    // Twelve destination pages: six formats, first for a single table, then for a table set. Each
    // session takes the table as its source and reads its columns. The wizard's configuration is
    // then told the source set changed so the page fills, and cbMapColumns is ticked where present
    // so that the column grid shows.
    for (bool folder : {false, true})
        for (const char* type : {"Csv", "Excel", "Xml", "Json", "Html", "Sql"}) {
            try {
                auto session = ui::NewSessionOfType(
                    factory, folder ? "TableSetToSelectFileSet" : "TableToSelectFile", type);
                ui::TDestinationWizard wizard(*session);
                TSourceOptions& source = session->SourceSet().SourceOptions();
                source.SetSourceItem("", table);
                source.ReadSourceColumns();
                wizard.Configuration().SourceSetChanged();
                if (auto* map = wizard.DestPage()->findChild<QCheckBox*>("cbMapColumns"))
                    map->setChecked(true);
                wizard.Dialog().resize(900, 640);
                const std::string name = ui::DestPageName(type, folder);
                Render(wizard.Dialog(), out / (name + ".png"));
                // Only the single-table Csv wizard moves on a step, to render its summary page.
                if (!folder && std::string(type) == "Csv") {
                    wizard.Dialog().Next();
                    Render(wizard.Dialog(), out / "Summary.png");
                }
            } catch (const std::exception& e) {
                // The message names the format, with "Set" added for the table-set page.
                std::fprintf(stderr, "%s%s: %s\n", type, folder ? "Set" : "", e.what());
                status = 1;
            }
        }
    try {
        RenderMainWindow(db, out, table);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "main window: %s\n", e.what());
        status = 1;
    }
    try {
        RenderScheduleAndReport(db, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "schedule and report: %s\n", e.what());
        status = 1;
    }
    // The wizard pages are rendered through the same Render, so they are captured and printed the
    // same way.
    if (!ui::RenderWizardPages(out, table, Render))
        status = 1;
    TDBConvertObjectFactory::SetSource(nullptr);
    TDBObjectFactory::SetSource(nullptr);
    TSessionObjectFactory::SetCurrent(nullptr);
    return status;
}
