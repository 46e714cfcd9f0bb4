// The window program of Tabulex. The command-line program starts it when it is given no
// parameters, so that only window runs load the widget toolkit. Session files named as
// arguments (as a desktop's "open with" passes them) open in their wizards.

#include "app/DumpwellSessionObjectFactory.h"
#include "db/DbConnection.h"
#include "log/Log.h"
#include "model/ConvertTypeOptions.h"
#include "platform/Display.h"
#include "session/ConvertSession.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/UiMessages.h"
#include "ui/main/MainForm.h"
#include "ui/report/ErrorReporting.h"
#include "ui/schedule/BatchFileCreateDlg.h"
#include "ui/schedule/TaskListDlg.h"
#include "ui/update/NotifyUpdateDlg.h"
#include "ui/wizard/ConvertWizards.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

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
    TDumpwellSessionObjectFactory factory;
    TSessionObjectFactory::SetCurrent(&factory);
    TDBObjectFactory database("Access");
    TDBObjectFactory::SetSource(&database);
    TDBConvertObjectFactory convert;
    convert.SetConnection(&database.Logon().Connection());
    TDBConvertObjectFactory::SetSource(&convert);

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
    services.LogText = [&reporting] { return QString::fromStdString(reporting.DebugLogText()); };
    int status = 0;
    {
        ui::TMainForm window(database, std::move(services));
        window.show();
        // The daily update notice asks in the background; the window does not wait for it.
        QTimer::singleShot(0, &window, [&window] { ui::TNotifyUpdateDlg::NotifyUpdate(&window); });
        for (int i = 1; i < argc; ++i)
            QTimer::singleShot(0, &window, [&window, file = std::string(argv[i])] {
                window.OpenSessionFile(file);
            });
        status = application.exec();
    }
    TDBConvertObjectFactory::SetSource(nullptr);
    TDBObjectFactory::SetSource(nullptr);
    TSessionObjectFactory::SetCurrent(nullptr);
    return status;
}
