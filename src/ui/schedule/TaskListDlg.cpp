/*
 * Lists the crontab tasks that FScheduler reports in a tree, one row per task, with the task name
 * in column 0 identifying it. Buttons add, edit, run and delete tasks through the scheduler. Each
 * scheduler call that can fail goes through Apply, which logs and shows the error. After add, edit
 * and delete, Refresh reads the crontab again, so the tree shows what was actually stored rather
 * than what the dialog sent. The task dialog runs through RunTaskDialog, which tests can replace
 * process-wide with SetRunTaskDialog.
 */
#include "ui/schedule/TaskListDlg.h"

#include "log/Log.h"
#include "schedule/BatchFile.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/schedule/NewTaskDlg.h"
#include "ui_TTaskListDlg.h"

#include <QHeaderView>
#include <algorithm>
#include <filesystem>

namespace tabulex::ui {

namespace {
// Empty by default, so RunTaskDialog falls back to exec().
TTaskListDlg::TRun gRunTaskDialog;
}

TTaskListDlg::TTaskListDlg(QWidget* parent, TTaskScheduler scheduler)
    : QDialog(parent), FUi(std::make_unique<Ui::TTaskListDlg>()), FScheduler(std::move(scheduler)) {
    FUi->setupUi(this);
    FUi->grdTasks->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(FUi->btnRefresh, &QPushButton::clicked, this, &TTaskListDlg::Refresh);
    // A lambda, so NewTask is called with its program argument left at the default.
    connect(FUi->btnNew, &QPushButton::clicked, this, [this] { NewTask(); });
    connect(FUi->btnEdit, &QPushButton::clicked, this, &TTaskListDlg::EditTask);
    connect(FUi->grdTasks, &QTreeWidget::itemDoubleClicked, this, &TTaskListDlg::EditTask);
    connect(FUi->btnRunNow, &QPushButton::clicked, this, &TTaskListDlg::RunNow);
    connect(FUi->btnDelete, &QPushButton::clicked, this, &TTaskListDlg::DeleteTask);
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The crontab is read as soon as the dialog is built.
    Refresh();
}

TTaskListDlg::~TTaskListDlg() = default;

void TTaskListDlg::Refresh() {
    // The tree is cleared first, so a failed read leaves an empty list with the error in the
    // status line.
    FUi->grdTasks->clear();
    std::vector<TScheduledTask> tasks;
    try {
        tasks = FScheduler.List();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
        FUi->lblStatus->setText(Q(e.what()));
        return;
    }
    for (const TScheduledTask& task : tasks) {
        // A task whose cron fields FromCronFields cannot parse shows its raw fields as "when". A
        // task without a program shows its command.
        const bool known = TTaskSchedule::FromCronFields(task.Fields).has_value();
        const std::string when = known ? task.Schedule.Describe() : task.Fields;
        const std::string runs = task.Program.empty() ? task.Command : task.Program;
        new QTreeWidgetItem(FUi->grdTasks, {Q(task.Name), Q(when), Q(runs)});
    }
    // The first row is selected so that Edit, Run Now and Delete have a target without a click.
    if (FUi->grdTasks->topLevelItemCount() > 0)
        FUi->grdTasks->setCurrentItem(FUi->grdTasks->topLevelItem(0));
    FUi->lblStatus->setText(
        QString("%1 task(s) in your crontab.").arg(FUi->grdTasks->topLevelItemCount()));
}

std::string TTaskListDlg::SelectedTask() const {
    const QTreeWidgetItem* item = FUi->grdTasks->currentItem();
    // Tasks are identified by their name, taken from column 0 of the current row.
    return item ? S(item->text(0)) : std::string();
}

bool TTaskListDlg::Apply(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
        TUiMessages::Show(this, Q(e.what()));
        return false;
    }
}

int TTaskListDlg::RunTaskDialog(TNewTaskDlg& dialog) {
    return gRunTaskDialog ? gRunTaskDialog(dialog) : dialog.exec();
}

void TTaskListDlg::SetRunTaskDialog(TRun run) {
    gRunTaskDialog = std::move(run);
}

bool TTaskListDlg::NewTask(const std::string& program) {
    TNewTaskDlg dialog(this);
    TScheduledTask task;
    // With no program given, CommandLineProgram is used. The name is the program's stem:
    // "/opt/x/tabulex.sh" gives "tabulex". The hour is preset to 2.
    task.Program = program.empty() ? CommandLineProgram() : program;
    task.Name = std::filesystem::path(task.Program).stem().string();
    task.Schedule.Hour = 2;
    dialog.SetTask(task, false);
    const bool added =
        RunTaskDialog(dialog) == QDialog::Accepted && Apply([&] { FScheduler.Add(dialog.Task()); });
    Refresh();
    return added;
}

bool TTaskListDlg::EditTask() {
    const std::string name = SelectedTask();
    if (name.empty())
        return false;
    std::vector<TScheduledTask> tasks;
    // The crontab is read again rather than trusting the tree row. If the task has gone since the
    // list was shown, the list is refreshed and no dialog opens.
    if (!Apply([&] { tasks = FScheduler.List(); }))
        return false;
    auto task = std::find_if(tasks.begin(), tasks.end(),
                             [&](const TScheduledTask& t) { return t.Name == name; });
    if (task == tasks.end()) {
        Refresh();
        return false;
    }
    TNewTaskDlg dialog(this);
    dialog.SetTask(*task, true);
    const bool changed = RunTaskDialog(dialog) == QDialog::Accepted &&
                         Apply([&] { FScheduler.Change(name, dialog.Task()); });
    Refresh();
    return changed;
}

void TTaskListDlg::RunNow() {
    const std::string name = SelectedTask();
    // The status line is updated only when RunNow did not throw.
    if (!name.empty() && Apply([&] { FScheduler.RunNow(name); }))
        FUi->lblStatus->setText(Q("Task \"" + name + "\" started."));
}

void TTaskListDlg::DeleteTask() {
    const std::string name = SelectedTask();
    if (name.empty() || !TUiMessages::Confirm(this, Q("Delete the task \"" + name + "\"?")))
        return;
    // Refresh runs even after a failed remove, so the list shows the crontab's actual state.
    Apply([&] { FScheduler.Remove(name); });
    Refresh();
}

} // namespace tabulex::ui
