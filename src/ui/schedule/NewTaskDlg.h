#pragma once

#include "schedule/TaskTable.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TNewTaskDlg;
}

namespace tabulex::ui {

//! A scheduled task's name, the script it runs and when: daily, weekly or monthly at a time,
//! or every N minutes. Only the controls of the chosen kind are shown.
class TNewTaskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewTaskDlg(QWidget* parent = nullptr);
    ~TNewTaskDlg() override;

    //! Fills the controls from a task (editing: the caption says so).
    void SetTask(const TScheduledTask& task, bool editing);
    //! The task as the controls show it.
    TScheduledTask Task() const;

private:
    void KindChanged();
    void Ok();

    std::unique_ptr<Ui::TNewTaskDlg> FUi;
};

} // namespace tabulex::ui
