// The main window's small dialogs: help menu, database information, about box, start task.

#include "db/DbConnection.h"
#include "log/LogFiles.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/main/DBInfoDlg.h"
#include "ui/main/MainForm.h"
#include "ui/main/SessionKinds.h"
#include "ui/main/StartTaskDlg.h"
#include "ui/viewer/TextViewers.h"

#include <QAction>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <filesystem>

namespace tabulex::ui {

// Hides the help-page, homepage and support-address actions, then connects Show Log, Open
// Exception File and About to this window's handlers.
void TMainForm::ConnectHelp() {
    // Help pages, a homepage and a support address are not published yet.
    for (const char* action : {"actContent", "actHomepage", "actSupportEmail"})
        Action(action)->setVisible(false);
    // The log text is read each time Show Log fires, so the viewer shows the log as it stands at
    // that moment.
    connect(Action("actShowLog"), &QAction::triggered, this,
            [this] { ShowDialog(TTextViewerForm::ForLog(this, LogText())); });
    connect(Action("actOpenExceptionFile"), &QAction::triggered, this, [this] {
        // The exception log's path is worked out on every trigger; when no file exists there, a
        // message names the path and nothing is handed to the desktop.
        const std::string file = ExceptionLogPath("Tabulex");
        if (!std::filesystem::exists(file))
            TUiMessages::Show(this, Q("File " + file + " not exists."));
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(Q(file)));
    });
    Action("actAbout")->setText("About Tabulex");
    connect(Action("actAbout"), &QAction::triggered, this, &TMainForm::ShowAbout);
}

// Every dialog shown here is deleted once it closes. A ShowModal service receives it when one is
// set. Otherwise a QDialog runs through exec, which blocks until it is closed.
void TMainForm::ShowDialog(QWidget* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (FServices.ShowModal)
        FServices.ShowModal(dialog);
    else if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->exec();
}

void TMainForm::ShowDatabaseInformation() {
    std::string source;
    TDbConnection& connection = FDatabase.Logon().Connection();
    // While the connection is closed the source text stays empty. When it is open the text is
    // "Access, ", the format name, a newline and the database.
    if (connection.Connected())
        source = "Access, " + connection.FormatName() + "\n" + connection.Database();
    ShowDialog(new TDBInfoDlg(this, Q(source), {}));
}

void TMainForm::ShowAbout() {
    // TABULEX_VERSION is split on dots, and any missing part reads as "0". For example, "2.1"
    // shows as "Version 2.1 (Release 0 Build 0)".
    const QStringList parts = QString(TABULEX_VERSION).split('.');
    auto part = [&](int i) { return i < parts.size() ? parts[i] : QString("0"); };
    auto* box = new QMessageBox(
        QMessageBox::NoIcon, "About",
        QString("Tabulex (%1)\n").arg(QSysInfo::buildCpuArchitecture()) +
            QString("Version %1.%2 (Release %3 Build %4)").arg(part(0), part(1), part(2), part(3)),
        QMessageBox::Ok, this);
    // The object name lets the box be found by name once it is shown.
    box->setObjectName("dlgAbout");
    box->setIconPixmap(windowIcon().pixmap(64, 64));
    ShowDialog(box);
}

void TMainForm::ShowStartTask() {
    // A StartTask service replaces the dialog entirely. Otherwise the dialog's three callbacks
    // lead to this window's own commands, with exports started as not from the tree, and the
    // dialog runs modally on the stack.
    if (FServices.StartTask) {
        FServices.StartTask(this);
        return;
    }
    TStartTaskDlg dialog(this);
    dialog.NewExport = [this](const std::string& type) { NewExportWizard(type, false); };
    dialog.OpenSession = [this](const TSessionKind& kind) { OpenSession(kind); };
    dialog.OpenSessionFile = [this](const std::string& file) { OpenSessionFile(file); };
    dialog.exec();
}

} // namespace tabulex::ui
