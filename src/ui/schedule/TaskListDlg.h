#pragma once

#include "schedule/Crontab.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TTaskListDlg;
}

namespace tabulex::ui {

class TNewTaskDlg;

//! "Task Scheduler": this program's tasks in the user's crontab, with refresh, new, edit,
//! run now and delete. Other lines of the crontab are neither shown nor changed.
class TTaskListDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTaskListDlg(QWidget* parent = nullptr, TTaskScheduler scheduler = TTaskScheduler());
    ~TTaskListDlg() override;

    //! Reads the tasks again; a crontab that cannot be read is said in the status line.
    void Refresh();
    //! The new-task dialog, its script preset (this program when none is given); true when a
    //! task was added, and the list is refreshed then.
    bool NewTask(const std::string& program = {});
    //! The selected task in the task dialog; true when it was changed.
    bool EditTask();
    void RunNow();
    void DeleteTask();
    //! The name of the selected task, "" when none.
    std::string SelectedTask() const;

    //! Runs the task dialog modally; tests replace the run to answer it without a modal loop.
    using TRun = std::function<int(TNewTaskDlg& dialog)>;
    static void SetRunTaskDialog(TRun run);

private:
    //! Runs an action on the crontab; its failure is shown. True when it succeeded.
    bool Apply(const std::function<void()>& action);
    int RunTaskDialog(TNewTaskDlg& dialog);

    std::unique_ptr<Ui::TTaskListDlg> FUi;
    TTaskScheduler FScheduler;
};

} // namespace tabulex::ui
