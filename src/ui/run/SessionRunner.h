#pragma once

#include "run/Outputer.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace tabulex {
class TConvertSession;
class TConvertSessionExecutor;
} // namespace tabulex

namespace tabulex::ui {

class TDbWorker;

//! What the run page shows of a running item: its name, rows done of the total, the rate.
struct TRunProgress {
    QString Item;
    int Done = 0;
    //! -1 when the source does not know its row count.
    int Total = 0;
    double RowsPerSecond = 0;
};

//! Runs a session on the database worker through the same executor as the command line.
//! Progress reaches the window as queued signals, at most one every 50 ms; Stop sets a flag
//! that the record loop reads between records.
class TSessionRunner : public QObject {
    Q_OBJECT
public:
    explicit TSessionRunner(TDbWorker& worker);
    ~TSessionRunner() override;

    //! Starts the run; false when one is already running.
    bool Start(TConvertSession& session, const std::string& logFile);
    //! Asks the running session to stop before its next record.
    void Stop();
    bool Running() const { return FRunning; }
    //! Whether the last run was stopped by the user.
    bool WasStopped() const { return FStopped.load(); }

    //! The least time between two progress signals, in milliseconds.
    static constexpr double ProgressInterval = 50;

signals:
    void Started();
    void Progress(const tabulex::ui::TRunProgress& progress);
    //! One line of the run's output (the command line's log lines).
    void Line(const QString& text);
    //! Item index (from 1) of count, for sets.
    void ItemDone(int index, int count, const QString& item, const QString& grade);
    void Finished(bool ok, bool stopped);

private:
    class TOutputer;
    TDbWorker& FWorker;
    std::unique_ptr<TOutputer> FOutputer;
    std::unique_ptr<TConvertSessionExecutor> FExecutor;
    std::atomic<bool> FStopRequested{false};
    bool FRunning = false;
    std::atomic<bool> FStopped{false};
};

} // namespace tabulex::ui

Q_DECLARE_METATYPE(tabulex::ui::TRunProgress)
