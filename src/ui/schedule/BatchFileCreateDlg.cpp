/*
 * A dialog that writes a shell script running a session file over the given logons, then shows the
 * script or passes it to the task list. The constructor fills the logon panels, binds three browse
 * buttons and sets the default ShowScript and ScheduleTask hooks. OK and "Create & Schedule Task"
 * both go through Create, which copies the trimmed boxes into FOptions, validates them and writes
 * the file. Choosing a session file also fills in the log and script names. Run goes through a
 * static hook that tests can replace.
 */
#include "ui/schedule/BatchFileCreateDlg.h"

#include "platform/Strings.h"
#include "source/DBLogon.h"
#include "source/DBLogonOption.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/pages/PageHooks.h"
#include "ui/schedule/TaskListDlg.h"
#include "ui/viewer/TextViewers.h"
#include "ui_TLogonBatchFileCreateDlg.h"

#include <QToolButton>

namespace tabulex::ui {

namespace {
// Shared by every dialog of this type; when empty, Run falls back to exec.
TLogonBatchFileCreateDlg::TRun gRun;
}

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(TAccessDBLogonOption* source,
                                                   TAccessDBLogonOption* target, QWidget* parent,
                                                   const std::string& kindWord)
    : QDialog(parent), FUi(std::make_unique<Ui::TLogonBatchFileCreateDlg>()) {
    FUi->setupUi(this);
    FOptions.SourceLogon = source;
    FOptions.TargetLogon = target;
    // Only this word changes the label and the kind word; any other word leaves FOptions.KindWord
    // as TLogonBatchOptions sets it.
    if (SameText(kindWord, "task")) {
        FOptions.KindWord = "task";
        FUi->lblSessionFile->setText("&Task File");
    }
    ShowLogons();
    BindBrowse(FUi->edtSessionFile, "btnSessionFile", "Session files (*.uld *.ulq *.uls *.ula)",
               false);
    BindBrowse(FUi->edtLogFile, "btnLogFile", "Log files (*.log)", true);
    BindBrowse(FUi->edtBatchFile, "btnBatchFile", "Shell scripts (*.sh)", true);
    connect(FUi->btnOK, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::Ok);
    connect(FUi->btnScheduleTask, &QPushButton::clicked, this,
            &TLogonBatchFileCreateDlg::CreateAndSchedule);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Public hooks that a caller may reassign any time before a button is clicked.
    ShowScript = [](QWidget* parent, const std::string& file) {
        TTextViewerForm* viewer = TTextViewerForm::ForFile(parent, Q(file));
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->exec();
    };
    ScheduleTask = [](QWidget* parent, const std::string& file) {
        // The task list is modal and on the stack, so the new task is filled in before exec shows
        // it.
        TTaskListDlg tasks(parent);
        tasks.NewTask(file);
        tasks.exec();
    };
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::ShowLogons() {
    auto show = [](TAccessDBLogonOption* logon, QWidget* panel, QLabel* type, QLabel* text,
                   const char* role) {
        // A null logon hides its panel and leaves its labels as they are. For example,
        // MakeBatchFile passes a null target, so only the source panel shows.
        panel->setVisible(logon != nullptr);
        if (!logon)
            return;
        type->setText(Q(logon->DBType() + role));
        text->setText(Q(ShownLogonText(*logon)));
    };
    show(FOptions.SourceLogon, FUi->pnlSourceDB, FUi->lblSourceDBType, FUi->lblSourceDBOptionString,
         " (Source DB)");
    show(FOptions.TargetLogon, FUi->pnlDestDB, FUi->lblDestDBType, FUi->lblDestDBOptionString,
         " (Target DB)");
}

void TLogonBatchFileCreateDlg::BindBrowse(QLineEdit* edit, const char* button,
                                          const QString& filter, bool save) {
    // The tool button is found by object name among the dialog's children; the lambda keeps its
    // own copies of edit, filter and save.
    connect(findChild<QToolButton*>(button), &QToolButton::clicked, this, [=, this] {
        const QString file = TPageHooks::ChooseFile(this, windowTitle(), filter, save);
        // A cancelled choice returns an empty name and leaves the box unchanged.
        if (file.isEmpty())
            return;
        // The session box goes through SetSessionFile, which overwrites the log and script boxes
        // with names made from it; the other boxes take the path as chosen.
        if (edit == FUi->edtSessionFile)
            SetSessionFile(S(file));
        else
            edit->setText(file);
    });
}

void TLogonBatchFileCreateDlg::SetSessionFile(const std::string& sessionFile) {
    FUi->edtSessionFile->setText(Q(sessionFile));
    FUi->edtLogFile->setText(Q(LogFileFor(sessionFile)));
    FUi->edtBatchFile->setText(Q(BatchFileFor(sessionFile)));
}

bool TLogonBatchFileCreateDlg::Create() {
    // Trimmed so that stray spaces in a box do not reach the options or the script.
    FOptions.SessionFile = S(FUi->edtSessionFile->text().trimmed());
    FOptions.LogFile = S(FUi->edtLogFile->text().trimmed());
    FOptions.BatchFile = S(FUi->edtBatchFile->text().trimmed());
    if (!FOptions.Validate()) {
        // Validate leaves its reason in ErrorText; the dialog stays open so the user can correct
        // the boxes.
        TUiMessages::Show(this, Q(FOptions.ErrorText));
        return false;
    }
    try {
        // A write that throws is shown and turned into false, so neither caller closes the dialog.
        FOptions.WriteBatchFile();
    } catch (const std::exception& e) {
        TUiMessages::Show(this, Q(e.what()));
        return false;
    }
    return true;
}

void TLogonBatchFileCreateDlg::Ok() {
    if (!Create())
        return;
    // The default ShowScript runs the viewer modally, so the dialog stays open until the viewer
    // closes, and only then accepts.
    TUiMessages::Show(this, Q("File " + FOptions.BatchFile + " Created."));
    ShowScript(this, FOptions.BatchFile);
    accept();
}

void TLogonBatchFileCreateDlg::CreateAndSchedule() {
    if (!Create())
        return;
    // The script is written before the task list opens, so the new task points at a file that
    // exists.
    ScheduleTask(this, FOptions.BatchFile);
    accept();
}

int TLogonBatchFileCreateDlg::Run() {
    // Returns the dialog's result code, or whatever the replaced run returns.
    return gRun ? gRun(*this) : exec();
}

void TLogonBatchFileCreateDlg::SetRun(TRun run) {
    gRun = std::move(run);
}

void MakeBatchFile(QWidget* parent, const std::string& sessionFile) {
    TAccessDBLogonOption* source =
        TDBObjectFactory::HasSource() ? &TDBObjectFactory::Source().Logon().Option() : nullptr;
    TLogonBatchFileCreateDlg dialog(source, nullptr, parent);
    // With no session file given, the boxes start empty.
    if (!sessionFile.empty())
        dialog.SetSessionFile(sessionFile);
    dialog.Run();
}

} // namespace tabulex::ui
