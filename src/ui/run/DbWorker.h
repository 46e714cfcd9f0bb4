#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tabulex::ui {

//! The one thread on which the window's database work runs: table lists, previews and runs.
//! The connection serves one thread at a time, so every job waits for the one before it.
class TDbWorker : public QObject {
    Q_OBJECT
public:
    using TJob = std::function<void()>;
    //! Called on the window's thread; error is empty when the job succeeded.
    using TDone = std::function<void(const std::string& error)>;

    TDbWorker();
    ~TDbWorker() override;

    //! Runs job on the worker, then done on the window's thread unless context is gone.
    void Post(TJob job, QObject* context, TDone done);
    //! Runs job on the worker while the window keeps processing events; rethrows its error.
    void RunAndWait(TJob job);
    //! Processes events until every posted job and its done step have run.
    void WaitIdle();
    bool Busy() const;

signals:
    //! The last pending job finished and its done step ran.
    void Idle();

private:
    struct TEntry {
        TJob Job;
        QPointer<QObject> Context;
        TDone Done;
    };
    void Loop();
    void Finished();

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TEntry> FQueue;
    int FPending = 0;
    bool FQuit = false;
    std::thread FThread;
};

} // namespace tabulex::ui
