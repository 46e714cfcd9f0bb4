/*
 * Runs one conversion from the run page. Execute posts a connection check to the database worker,
 * and only when that check returns without error does Start reset the page and hand the session to
 * the TSessionRunner built in InitUI. InitUI connects the runner's Progress, Line, ItemDone and
 * Finished signals to ShowProgress, the output memo, ShowItem and Finished, so it must run before
 * Execute. While the check is pending, FStarting keeps Running true, and a Stop in that gap is
 * kept in FStopBeforeStart and reported as a stopped finish. ShowItem records each item's result
 * with the row count last reported by ShowProgress.
 */
#include "ui/pages/RunController.h"

#include "model/ConvertTypeOptions.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertSession.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "ui/run/DbWorker.h"
#include "ui/run/SessionRunner.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"

namespace tabulex::ui {

// Required controls come from FindControl. The four batch controls come from FindOptionalControl
// and may stay null on the single-item page, which is why Start and ShowItem test them before use.
void TOutputUIPackage::BindControls(QWidget* form) {
    lblNotify = FindControl<QLabel>(form, "lblNotify");
    pbConvert = FindControl<QProgressBar>(form, "pbConvert");
    lblPercent = FindControl<QLabel>(form, "lblPercent");
    lblMessage = FindControl<QLabel>(form, "lblMessage");
    memOutput = FindControl<QPlainTextEdit>(form, "memOutput");
    pbBatch = FindOptionalControl<QProgressBar>(form, "pbBatch");
    lblBatchPercent = FindOptionalControl<QLabel>(form, "lblBatchPercent");
    lblBatchMessage = FindOptionalControl<QLabel>(form, "lblBatchMessage");
    lblBatchNotify = FindOptionalControl<QLabel>(form, "lblBatchNotify");
    btnStop = FindControl<QPushButton>(form, "btnStop");
    btnClose = FindControl<QPushButton>(form, "btnClose");
    btnSaveSession = FindControl<QPushButton>(form, "btnSaveSession");
    btnView = FindControl<QPushButton>(form, "btnView");
}

TConvertSessionExecuteController::TConvertSessionExecuteController() = default;

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

TOutputUIPackage& TConvertSessionExecuteController::Package() const {
    return CheckedCast<TOutputUIPackage>(FPackage, "TUIPackage", "TOutputUIPackage");
}

void TConvertSessionExecuteController::InitUI() {
    SetView(std::make_unique<TPageView>());
    // The runner is built on the worker given through SetWorker, which is dereferenced here, so
    // SetWorker must be called before InitUI.
    FRunner = std::make_unique<TSessionRunner>(*Worker);
    TOutputUIPackage& p = Package();
    // View() is the context object of each connection, so Qt drops these lambdas when the view is
    // destroyed and they never call into a page that is gone.
    QObject::connect(FRunner.get(), &TSessionRunner::Progress, View(),
                     [this](const TRunProgress& progress) { ShowProgress(progress); });
    QObject::connect(FRunner.get(), &TSessionRunner::Line, p.memOutput,
                     &QPlainTextEdit::appendPlainText);
    QObject::connect(FRunner.get(), &TSessionRunner::ItemDone, View(),
                     [this](int index, int count, const QString& item, const QString& grade) {
                         ShowItem(index, count, item, grade);
                     });
    QObject::connect(FRunner.get(), &TSessionRunner::Finished, View(),
                     [this](bool ok, bool stopped) { Finished(ok, stopped); });
}

bool TConvertSessionExecuteController::Running() const {
    // True from Execute until the connection check returns, and after that for as long as the
    // runner reports that it runs.
    return FStarting || (FRunner && FRunner->Running());
}

void TConvertSessionExecuteController::Execute() {
    FStarting = true;
    if (OnRunState)
        OnRunState(true);
    // The completion receives the error text, which is empty when the check passed. A failed
    // connection reaches it as the thrown message.
    Worker->Post(
        [] {
            if (!TDBObjectFactory::Source().Logon().EnsureConnected())
                throw std::runtime_error("Can not connect to the database.");
        },
        View(),
        [this](const std::string& error) {
            FStarting = false;
            // A stop asked for during the check outranks both success and error. The run never
            // starts, and Finished reports it as stopped, which also sends OnRunState(false).
            if (FStopBeforeStart) {
                FStopBeforeStart = false;
                Finished(false, true);
                return;
            }
            // Finished is not called on this path, so OnRunState(false) is sent here and the
            // page's labels keep their previous text.
            if (!error.empty()) {
                TUiMessages::Show(Package().memOutput->window(), Q(error));
                if (OnRunState)
                    OnRunState(false);
                return;
            }
            Start();
        });
}

void TConvertSessionExecuteController::Start() {
    TOutputUIPackage& p = Package();
    p.memOutput->clear();
    p.pbConvert->setValue(0);
    p.lblPercent->clear();
    p.lblMessage->clear();
    if (p.pbBatch) {
        // The batch bar counts the session's items, from 0 up to ItemCount.
        p.pbBatch->setRange(0, FSession->ItemCount());
        p.pbBatch->setValue(0);
    }
    p.lblNotify->setText("Converting...");
    // Results and the row count are cleared at each start, so Results() only describes the latest
    // run.
    FResults.clear();
    FItemRows = 0;
    FRunner->Start(*FSession, FSession->MiscOptions().LogFile);
}

void TConvertSessionExecuteController::Stop() {
    // The flag is only set while the connection check is pending. The runner is told to stop
    // either way.
    if (FStarting)
        FStopBeforeStart = true;
    if (FRunner)
        FRunner->Stop();
}

void TConvertSessionExecuteController::ShowProgress(const TRunProgress& progress) {
    TOutputUIPackage& p = Package();
    // The latest Done is kept so that ShowItem can record the rows of the item that just ended.
    FItemRows = progress.Done;
    p.lblNotify->setText(progress.Item);
    const QString rate = QString::number(progress.RowsPerSecond, 'f', 0) + " rows/s";
    // A range of 0..1000 gives steps of a tenth of a percent. Example: Done 250 of Total 1000 sets
    // the bar to 250, the label to 25% and the message to "250 / 1000 rows" plus the rate. A
    // negative total falls to the busy branch below.
    if (progress.Total > 0) {
        p.pbConvert->setRange(0, 1000);
        p.pbConvert->setValue(static_cast<int>(1000.0 * progress.Done / progress.Total));
        p.lblPercent->setText(
            QString::number(static_cast<int>(100.0 * progress.Done / progress.Total)) + "%");
        p.lblMessage->setText(
            QString("%1 / %2 rows  %3").arg(progress.Done).arg(progress.Total).arg(rate));
    } else if (progress.Total == 0) {
        // Nothing to write is all written.
        p.pbConvert->setRange(0, 1);
        p.pbConvert->setValue(1);
        p.lblPercent->setText("100%");
        p.lblMessage->setText("0 / 0 rows");
    } else {
        // An unknown total shows a busy bar.
        p.pbConvert->setRange(0, 0);
        p.lblPercent->clear();
        p.lblMessage->setText(QString("%1 rows  %2").arg(progress.Done).arg(rate));
    }
}

void TConvertSessionExecuteController::ShowItem(int index, int count, const QString& item,
                                                const QString& grade) {
    // The row count is taken for this item and then reset, so the next item counts from zero.
    FResults.push_back({S(item), S(grade), FItemRows});
    FItemRows = 0;
    TOutputUIPackage& p = Package();
    if (!p.pbBatch)
        return;
    const QString word =
        Q(TConvertTypeOptions::ItemWord(FSession->ConvertTypeOptions().SourceType));
    p.pbBatch->setRange(0, count);
    p.pbBatch->setValue(index);
    // The count > 0 test avoids a division by zero. Example: index 3 of count 4 shows 75%.
    if (p.lblBatchPercent && count > 0)
        p.lblBatchPercent->setText(QString::number(100 * index / count) + "%");
    if (p.lblBatchMessage)
        p.lblBatchMessage->setText(QString("%1 / %2 %3").arg(index).arg(count).arg(word));
    if (p.lblBatchNotify)
        p.lblBatchNotify->setText(item + ": " + grade);
}

void TConvertSessionExecuteController::Finished(bool ok, bool stopped) {
    TOutputUIPackage& p = Package();
    p.lblNotify->setText(stopped ? "Stopped" : ok ? "Finished" : "Failed");
    // A maximum of 0 means the busy range set for an unknown total. Resetting it to 0..1 ends the
    // busy display.
    if (p.pbConvert->maximum() == 0)
        p.pbConvert->setRange(0, 1);
    if (stopped)
        p.memOutput->appendPlainText(
            "The run was stopped: the file being written was not completed and the earlier "
            "file stays in place.");
    if (OnRunState)
        OnRunState(false);
}

std::string TConvertSessionExecuteController::LastWrittenFile() const {
    // The name is read from the session's destination file options as they stand when this is
    // called.
    return FSession->DestSet().DestOptions().FileOptions().FileName;
}

} // namespace tabulex::ui
