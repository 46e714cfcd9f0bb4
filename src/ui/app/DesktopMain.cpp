// The window program of Tabulex. The command-line program starts it when it is given no
// parameters, so that only window runs load the widget toolkit.

#include "app/DumpwellSessionObjectFactory.h"
#include "log/Log.h"
#include "model/ConvertTypeOptions.h"
#include "platform/Display.h"
#include "session/ConvertSession.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/session/NewSession.h"
#include "ui/wizard/ConvertWizards.h"
#include "ui/wizard/DestinationWizard.h"

#include <QApplication>
#include <QFileDialog>
#include <cstdio>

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
    // tabulex-desktop SESSION_FILE opens a saved session in its wizard;
    // tabulex-desktop DATABASE [CONVERT_TYPE [TABLE]] runs a new wizard over a database.
    if (argc > 1) {
        const std::string first = argv[1];
        const QString ext = QFileInfo(QString::fromStdString(first)).suffix().toLower();
        if (ext == "uld" || ext == "ulq" || ext == "uls" || ext == "ula")
            return ui::OpenSessionInWizard(nullptr, first) ? 0 : 1;
        return ui::RunConvertWizard(nullptr, first, {}, argc > 2 ? argv[2] : "",
                                    argc > 3 ? argv[3] : "")
                   ? 0
                   : 1;
    }
    TDumpwellSessionObjectFactory factory;
    TSessionObjectFactory::SetCurrent(&factory);
    try {
        auto session = ui::NewSessionOfType(factory, "TableToSelectFile", "Csv");
        ui::TDestinationWizard wizard(*session);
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
        wizard.Dialog().exec();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
        ui::TUiMessages::Show(nullptr, QString::fromStdString(e.what()));
    }
    TSessionObjectFactory::SetCurrent(nullptr);
    return 0;
}
