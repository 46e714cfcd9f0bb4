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
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/main/MainForm.h"
#include "ui/session/NewSession.h"
#include "ui/wizard/DestinationWizard.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstdio>

namespace {

using namespace tabulex;

// Until the conversion wizards arrive, an export opens the destination steps for a
// delimited file over the chosen table.
bool RunDestinationWizard(TDumpwellSessionObjectFactory& factory, const std::string& convertType,
                          const std::string& sourceName) {
    auto session = ui::NewSessionOfType(factory, convertType, "Csv");
    ui::TDestinationWizard wizard(*session);
    if (!sourceName.empty()) {
        TSourceOptions& source = session->SourceSet().SourceOptions();
        source.SetSourceItem("", sourceName);
        source.ReadSourceColumns();
        wizard.Configuration().SourceSetChanged();
    }
    wizard.Dialog().OnFinish = [&] {
        QString file = QFileDialog::getSaveFileName(&wizard.Dialog(), "Save Session", {},
                                                    ui::DialogFilter(session->Filter));
        if (file.isEmpty())
            return false;
        if (QFileInfo(file).suffix().isEmpty())
            file += ui::Q("." + session->DefaultExt);
        return wizard.Configuration().SaveSessionFile(ui::S(file));
    };
    wizard.Dialog().resize(860, 620);
    return wizard.Dialog().exec() == QDialog::Accepted;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tabulex;
    if (!HasDisplay()) {
        std::fputs("tabulex: no display to open the window on; run \"tabulex session=FILE\" "
                   "for a command-line export.\n",
                   stderr);
        return 2;
    }
    QApplication application(argc, argv);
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
    services.RunConvertWizard = [&](QWidget*, const std::string&, const std::string&,
                                    const std::string& convertType, const std::string& sourceName) {
        return RunDestinationWizard(factory, convertType, sourceName);
    };
    int status = 0;
    {
        ui::TMainForm window(database, std::move(services));
        window.show();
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
