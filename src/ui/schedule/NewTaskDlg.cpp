/*
 * A dialog for editing a scheduled task's name, script and schedule. SetTask fills the controls
 * from a task, and Task reads them back into a new TScheduledTask. Every schedule control is
 * connected to KindChanged, which shows only the fields of the chosen kind and rebuilds the
 * description and crontab preview from Task(). Ok accepts the dialog only when TaskLine accepts
 * the task the controls describe.
 */
#include "ui/schedule/NewTaskDlg.h"

#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/pages/PageHooks.h"
#include "ui_TNewTaskDlg.h"

namespace tabulex::ui {

using TKind = TTaskSchedule::TKind;

TNewTaskDlg::TNewTaskDlg(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TNewTaskDlg>()) {
    FUi->setupUi(this);
    // These are the defaults before any task is set: 02:00 and weekday index 1. A later SetTask
    // overwrites both.
    FUi->tmeTime->setTime(QTime(2, 0));
    FUi->cbbWeekDay->setCurrentIndex(1);
    // Each schedule control is wired to KindChanged as well as the kind box, so the preview label
    // follows every edit.
    connect(FUi->cbbKind, &QComboBox::currentIndexChanged, this, &TNewTaskDlg::KindChanged);
    for (QSpinBox* box : {FUi->speMonthDay, FUi->speMinutes})
        connect(box, &QSpinBox::valueChanged, this, &TNewTaskDlg::KindChanged);
    connect(FUi->tmeTime, &QTimeEdit::timeChanged, this, &TNewTaskDlg::KindChanged);
    connect(FUi->cbbWeekDay, &QComboBox::currentIndexChanged, this, &TNewTaskDlg::KindChanged);
    connect(FUi->btnProgram, &QToolButton::clicked, this, [this] {
        const QString file =
            TPageHooks::ChooseFile(this, "Run", "Shell scripts (*.sh);;All files (*)", false);
        if (!file.isEmpty())
            FUi->edtProgram->setText(file);
    });
    connect(FUi->btnOK, &QPushButton::clicked, this, &TNewTaskDlg::Ok);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once so that visibility and the preview match the defaults before the dialog is first
    // shown.
    KindChanged();
}

TNewTaskDlg::~TNewTaskDlg() = default;

void TNewTaskDlg::SetTask(const TScheduledTask& task, bool editing) {
    setWindowTitle(editing ? "Edit Scheduled Task" : "New Scheduled Task");
    FUi->edtTaskName->setText(Q(task.Name));
    FUi->edtProgram->setText(Q(task.Program));
    const TTaskSchedule& s = task.Schedule;
    // The combo index is cast to and from TKind directly, here and in Task, so the combo's item
    // order must match the enumerator values.
    FUi->cbbKind->setCurrentIndex(static_cast<int>(s.Kind));
    FUi->tmeTime->setTime(QTime(s.Hour, s.Minute));
    FUi->cbbWeekDay->setCurrentIndex(s.WeekDay);
    FUi->speMonthDay->setValue(s.MonthDay);
    FUi->speMinutes->setValue(s.EveryMinutes);
    // Qt emits no change signal when a control already holds the value being set, so the explicit
    // call keeps the preview right in that case too.
    KindChanged();
}

// Every schedule field is read whatever the kind, so hidden controls still supply values; a daily
// task still carries WeekDay and MonthDay.
TScheduledTask TNewTaskDlg::Task() const {
    TScheduledTask task;
    task.Name = S(FUi->edtTaskName->text().trimmed());
    task.Program = S(FUi->edtProgram->text().trimmed());
    TTaskSchedule& s = task.Schedule;
    s.Kind = static_cast<TKind>(FUi->cbbKind->currentIndex());
    s.Hour = FUi->tmeTime->time().hour();
    s.Minute = FUi->tmeTime->time().minute();
    s.WeekDay = FUi->cbbWeekDay->currentIndex();
    s.MonthDay = FUi->speMonthDay->value();
    s.EveryMinutes = FUi->speMinutes->value();
    return task;
}

void TNewTaskDlg::KindChanged() {
    const auto kind = static_cast<TKind>(FUi->cbbKind->currentIndex());
    auto show = [this](QWidget* label, QWidget* field, bool visible) {
        label->setVisible(visible);
        field->setVisible(visible);
    };
    show(FUi->lblTime, FUi->tmeTime, kind != TKind::Minutes);
    show(FUi->lblWeekDay, FUi->cbbWeekDay, kind == TKind::Weekly);
    show(FUi->lblMonthDay, FUi->speMonthDay, kind == TKind::Monthly);
    show(FUi->lblMinutes, FUi->speMinutes, kind == TKind::Minutes);
    // The preview is built from Task(), so it describes exactly the task Ok will check.
    const TTaskSchedule schedule = Task().Schedule;
    FUi->lblCron->setText(Q(schedule.Describe() + "  (crontab: " + schedule.CronFields() + ")"));
}

void TNewTaskDlg::Ok() {
    try {
        // TaskLine is called only as a check. Its result is discarded, and any exception keeps the
        // dialog open with the message shown.
        TaskLine(Task());
    } catch (const std::exception& e) {
        TUiMessages::Show(this, Q(e.what()));
        (Task().Name.empty() ? FUi->edtTaskName : FUi->edtProgram)->setFocus();
        return;
    }
    accept();
}

} // namespace tabulex::ui
