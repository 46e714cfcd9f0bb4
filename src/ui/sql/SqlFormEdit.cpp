// The SQL window's cached updates: which results can be edited, posting and cancelling.

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbRowEdit.h"
#include "ui/framework/Controls.h"
#include "ui/run/DbWorker.h"
#include "ui/sql/GridEdits.h"
#include "ui/sql/PanDBGrid.h"
#include "ui/sql/SqlForm.h"
#include "ui/viewer/TableDataModel.h"
#include "ui_TSqlForm.h"

#include <QToolButton>

namespace tabulex::ui {

void TSqlForm::BuildEditing() {
    // AnyKeyPressed lets typing start an edit; each committed editor value goes through
    // TGridEdits::setData.
    FUi->SqlGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    // Post and Cancel are enabled exactly while edits wait.
    connect(FEdits, &TGridEdits::PendingChanged, this, [this](bool pending) {
        FUi->btnPost->setEnabled(pending);
        FUi->btnCancel->setEnabled(pending);
    });
    connect(FUi->btnPost, &QToolButton::clicked, this, &TSqlForm::PostEdits);
    connect(FUi->btnCancel, &QToolButton::clicked, this, &TSqlForm::CancelEdits);
}

void TSqlForm::FindEditTarget() {
    // The reason is cleared at once, so the previous result's reason is not shown while the new
    // target is looked up.
    FUi->lblReadOnly->clear();
    PostFor(
        *FWorker, this,
        [connection = &FConnection, sql = FModel->Sql()] {
            return RowEditTarget(*connection, sql);
        },
        [this, sql = FModel->Sql()](TRowEditTarget target, const std::string& error) {
            // A reply for a statement the model no longer holds, because a newer run has opened
            // another, is dropped so that it cannot install a stale target.
            if (sql != FModel->Sql())
                return;
            // A failed lookup still installs the returned target, with a reason built from the
            // error that PasteGrid will show.
            if (!error.empty())
                target.Reason = "The rows cannot be edited: " + error;
            FUi->lblReadOnly->setText(Q(target.Reason));
            FEdits->SetTarget(std::move(target));
        });
}

void TSqlForm::PostEdits() {
    // Ignored while a run is going or when nothing is pending.
    if (FRunning || !FEdits->Pending())
        return;
    // An editor still open is committed first, so its text is among the statements.
    FUi->SqlGrid->CommitEdit();
    FAffected = 0;
    FStarted.start();
    SetRunning(true);
    SetInfo("Executing...");
    std::vector<std::string> statements;
    try {
        statements = FEdits->Statements();
    } catch (const EDbError& error) {
        // A value its column cannot hold is reported with 0 rows changed, the same way as a worker
        // error.
        EditsPosted(0, error.what());
        return;
    }
    PostFor(
        *FWorker, this,
        [connection = &FConnection, statements] {
            // changed sums ChangedRows over all statements, each applied on its own.
            std::size_t changed = 0;
            for (const std::string& statement : statements) {
                connection->ApplyChanges({statement});
                changed += connection->ChangedRows();
            }
            return changed;
        },
        [this](std::size_t changed, const std::string& error) { EditsPosted(changed, error); });
}

void TSqlForm::EditsPosted(std::size_t changed, const std::string& error) {
    FAffected = static_cast<long long>(changed);
    if (!error.empty()) {
        // The edits stay, so that the user can mend the value and post again.
        ShowError(Q(error));
        Finish(false);
        return;
    }
    emit DatabaseChanged();
    // On success the result is read again with the same counting choice. OpenQuery installs an
    // empty target, which drops the posted edits, and the rerun ends through QueryOpened and
    // Finish.
    OpenQuery(FModel->Sql(), FCounting);
}

void TSqlForm::CancelEdits() {
    FEdits->Cancel();
}

} // namespace tabulex::ui
