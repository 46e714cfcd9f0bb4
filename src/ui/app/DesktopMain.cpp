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
