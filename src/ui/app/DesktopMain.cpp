// The window program of Tabulex. The command-line program starts it when it is given no
// parameters, so that only window runs load the widget toolkit. Session files named as
// arguments (as a desktop's "open with" passes them) open in their wizards.

#include "app/Tabulex.h"
#include "platform/Display.h"
#include "source/DBObjectFactory.h"
#include "ui/main/MainForm.h"
#include "ui/report/ErrorReporting.h"
#include "ui/schedule/BatchFileCreateDlg.h"
#include "ui/schedule/TaskListDlg.h"
#include "ui/update/NotifyUpdateDlg.h"
#include "ui/wizard/ConvertWizards.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace tabulex;
    if (!HasDisplay()) {
        std::fputs("tabulex: no display to open the window on; run \"tabulex session=FILE\" "
                   "for a command-line export.\n",
                   stderr);
        return 2;
    }
    ui::TTabulexApplication application(argc, argv);
    ui::TErrorReporting reporting;
    QApplication::setApplicationDisplayName("Tabulex");
    QApplication::setDesktopFileName("tabulex");
    const std::vector<std::string> sessionFiles(argv + 1, argv + argc);

    // The command line's start-up: config.ini (regional overrides, code page, read buffer),
    // the stored values, the session factory and the published source database.
    TTabulex tabulex;
    tabulex.GuiMode = true;
    tabulex.Windows = [&sessionFiles, &reporting](TDBObjectFactory& database) {
        ui::TMainFormServices services;
        // The format of a new export is asked with the Select Convert Type dialog.
        services.RunConvertWizard = [](QWidget* parent, const std::string& databasePath,
                                       const std::string& password, const std::string& convertType,
                                       const std::string& sourceName) {
            return ui::RunConvertWizard(parent, databasePath, password, convertType, sourceName);
        };
        services.OpenSessionInWizard = ui::OpenSessionInWizard;
        services.CreateBatchFile = [](QWidget* parent) { ui::MakeBatchFile(parent); };
        services.ScheduledTasks = [](QWidget* parent) {
            ui::TTaskListDlg tasks(parent);
            tasks.exec();
        };
        services.CheckUpdate = ui::TNotifyUpdateDlg::CheckUpdate;
        services.LogText = [&reporting] {
            return QString::fromStdString(reporting.DebugLogText());
        };
        ui::TMainForm window(database, std::move(services));
        window.OpenAtStart(sessionFiles);
        window.show();
        // The daily update notice asks in the background; the window does not wait for it.
        QTimer::singleShot(0, &window, [&window] { ui::TNotifyUpdateDlg::NotifyUpdate(&window); });
        return QApplication::exec();
    };
    return tabulex.Run({});
}
