#include "ui/run/SessionRunner.h"

#include "run/ConvertStatus.h"
#include "run/LogConvertOutputer.h"
#include "run/SessionExecutor.h"
#include "session/ConvertSession.h"
#include "ui/report/ErrorReporting.h"
#include "ui/run/DbWorker.h"

namespace tabulex::ui {

//! Lines go to the run's log file and to the page; progress is thinned to one signal per
//! interval. Everything here runs on the worker; the signals cross to the window queued.
class TSessionRunner::TOutputer : public TLogConvertOutputer, public TBatchOutputer {
public:
    explicit TOutputer(TSessionRunner& runner) : FRunner(runner) { Terminal = nullptr; }

    std::string_view ClassName() const override { return "TWindowConvertOutputer"; }

    void Output(const std::string& text) override {
        if (!LogFileName.empty())
            TLogConvertOutputer::Output(text);
        emit FRunner.Line(QString::fromStdString(text));
    }
    void StatusStart(TConvertStatus& status) override {
        TLogConvertOutputer::StatusStart(status);
        FItem = QString::fromStdString(status.SourceText);
        FLast = 0;
        Send(status);
        if (OnItemStart)
            OnItemStart();
    }
    void StatusProgress(TConvertStatus& status) override {
        const double now = TConvertStatus::TickCount();
        if (now - FLast < ProgressInterval)
            return;
        FLast = now;
        Send(status);
    }
    void StatusEnd(TConvertStatus& status) override {
        Send(status);
        TLogConvertOutputer::StatusEnd(status);
    }

    // The per-item display of sets.
    void Reset() override { FIndex = 0; }
    void SetTotal(int total) override { FCount = total; }
    void SetItem(const std::string& name) override { FName = QString::fromStdString(name); }
    void SetStatus(const std::string& grade) override { FGrade = QString::fromStdString(grade); }
    void SetDest(const std::string&) override {
        emit FRunner.ItemDone(++FIndex, FCount, FName, FGrade);
    }

    //! A Stop asked for before an item's first record ends the item there.
    std::function<void()> OnItemStart;

private:
    void Send(const TConvertStatus& status) {
        const double seconds = status.ElapsedMs() / 1000;
        TRunProgress progress{FItem, status.ConvertedCount, status.TotalCount,
                              seconds > 0 ? status.ConvertedCount / seconds : 0};
        emit FRunner.Progress(progress);
    }

    TSessionRunner& FRunner;
    QString FItem;
    double FLast = 0;
    int FIndex = 0;
    int FCount = 0;
    QString FName;
    QString FGrade;
};

TSessionRunner::TSessionRunner(TDbWorker& worker) : FWorker(worker) {
    qRegisterMetaType<TRunProgress>();
}

TSessionRunner::~TSessionRunner() {
    // The job refers to this runner: a run still going is stopped and waited for.
    if (FRunning) {
        Stop();
        FWorker.Drain();
    }
}

bool TSessionRunner::Start(TConvertSession& session, const std::string& logFile) {
    if (FRunning)
        return false;
    FRunning = true;
    FStopped = false;
    FStopRequested = false;
    FOutputer = std::make_unique<TOutputer>(*this);
    FOutputer->LogFileName = logFile;
    FExecutor = std::make_unique<TConvertSessionExecutor>();
    FExecutor->SetSession(&session);
    FExecutor->SetOutputer(FOutputer.get());
    if (!session.ConvertTypeOptions().Is1To1())
        FExecutor->SetBatchOutputer(FOutputer.get());
    // The flag is read between records, on the worker, so the executor's own state is only
    // ever touched from there.
    auto checkStop = [this] {
        if (FStopRequested && !FExecutor->Stopped) {
            FStopped = true;
            FExecutor->Stop();
        }
    };
    FExecutor->Converter.ProcessMessages = checkStop;
    FExecutor->Converter.KeepEarlierFileOnStop = true;
    FOutputer->OnItemStart = checkStop;
    // A run that logged errors ends with the error report, shown on the window's thread.
    FExecutor->ShowErrorsIfAny = [this](const std::string& message) {
        QMetaObject::invokeMethod(
            this, [message] { ShowErrorsIfAny(QString::fromStdString(message)); },
            Qt::QueuedConnection);
    };
    emit Started();
    auto ok = std::make_shared<bool>(false);
    FWorker.Post([this, &session, ok] { *ok = FExecutor->Execute(); }, this,
                 [this, ok](const std::string& error) {
                     if (!error.empty())
                         emit Line(QString::fromStdString(error));
                     FRunning = false;
                     // A stop that interrupted a statement ends the run with the statement's error.
                     if (FStopRequested && !*ok)
                         FStopped = true;
                     emit Finished(*ok && error.empty(), FStopped);
                 });
    return true;
}

void TSessionRunner::Stop() {
    FStopRequested = true;
    // A statement the executor waits on (a long sort, a slow query) ends now too.
    if (FRunning)
        FWorker.Interrupt(this);
}

} // namespace tabulex::ui
