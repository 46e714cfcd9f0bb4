#pragma once

#include "schedule/BatchFile.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLineEdit;

namespace Ui {
class TLogonBatchFileCreateDlg;
}

namespace tabulex {
class TAccessDBLogonOption;
}

namespace tabulex::ui {

//! "Create Batch File": the logons that go into the session file, the session, log and
//! script names, and OK or "Create && Schedule Task".
class TLogonBatchFileCreateDlg : public QDialog {
    Q_OBJECT
public:
    //! The logons are borrowed; a null one has no panel. kindWord "task" (any case) makes
    //! the dialog ask for a task file.
    TLogonBatchFileCreateDlg(TAccessDBLogonOption* source, TAccessDBLogonOption* target,
                             QWidget* parent = nullptr, const std::string& kindWord = {});
    ~TLogonBatchFileCreateDlg() override;

    //! Sets the session file and the log and script names made from it.
    void SetSessionFile(const std::string& sessionFile);
    TLogonBatchOptions& Options() { return FOptions; }

    //! Shows the written script; the built-in text viewer by default.
    std::function<void(QWidget* parent, const std::string& batchFile)> ShowScript;
    //! Schedules a task that runs the script; the task list with a new task by default.
    std::function<void(QWidget* parent, const std::string& batchFile)> ScheduleTask;

    //! Runs the dialog modally; tests replace the run to answer it without a modal loop.
    using TRun = std::function<int(TLogonBatchFileCreateDlg& dialog)>;
    int Run();
    static void SetRun(TRun run);

private:
    void ShowLogons();
    void BindBrowse(QLineEdit* edit, const char* button, const QString& filter, bool save);
    //! Copies the boxes, checks them and writes the script; false (and the message shown)
    //! when a check fails.
    bool Create();
    void Ok();
    void CreateAndSchedule();

    std::unique_ptr<Ui::TLogonBatchFileCreateDlg> FUi;
    TLogonBatchOptions FOptions;
};

//! The batch maker of the main window (no session file given) and of Save Session: runs the
//! dialog over the source database's logon.
void MakeBatchFile(QWidget* parent, const std::string& sessionFile = {});

} // namespace tabulex::ui
