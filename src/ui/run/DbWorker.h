#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace tabulex {
class TDbConnection;
}

namespace tabulex::ui {

//! The one thread on which the database work of a connection runs: logon, listings,
//! previews, the viewer's reads and runs. The connection serves one thread at a time, so
//! every job waits for the one before it. The window never waits for a job: it continues in
//! a done step, run on the window's thread while the object it is tied to lives.
class TDbWorker : public QObject {
    Q_OBJECT
public:
    using TJob = std::function<void()>;
    //! Called on the window's thread; error is empty when the job succeeded.
    using TDone = std::function<void(const std::string& error)>;

    //! A worker for the connection's work; Interrupt stops the connection's running statement.
    explicit TDbWorker(TDbConnection* connection = nullptr);
    ~TDbWorker() override;

    //! The worker of a connection: the one whoever holds it shares, or a new one.
    static std::shared_ptr<TDbWorker> Of(TDbConnection& connection);

    //! Runs job on the worker, then done on the window's thread unless context is gone.
    void Post(TJob job, QObject* context, TDone done);
    //! Drops the jobs of context still waiting and interrupts its job when it runs now.
    void Withdraw(const QObject* context);
    //! Interrupts the statement running now, whoever posted it.
    void Interrupt();
    //! Interrupts the statement running now when owner posted its job.
    void Interrupt(const QObject* owner);
    //! Blocks until every job posted so far has run (their done steps come later); for
    //! owners that must outlive the jobs they posted.
    void Drain();
    //! Processes events until every posted job and its done step have run (for tests).
    void WaitIdle();
    bool Busy() const;
    //! Whether the job running now was posted by owner.
    bool RunningFor(const QObject* owner) const;

signals:
    //! The last pending job finished and its done step ran.
    void Idle();

private:
    struct TEntry {
        TJob Job;
        QPointer<QObject> Context;
        const QObject* Owner = nullptr;
        TDone Done;
    };
    void Loop();
    void Finished();

    TDbConnection* FConnection;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDrained;
    std::deque<TEntry> FQueue;
    int FPending = 0;
    std::uint64_t FPosted = 0;
    std::uint64_t FRan = 0;
    const QObject* FRunning = nullptr;
    bool FQuit = false;
    std::thread FThread;
};

//! Runs work on the worker and hands its result to then(result, error) on the window's
//! thread while guard lives; the result is default-made when work threw.
template <class TWork, class TThen>
void PostFor(TDbWorker& worker, QObject* guard, TWork work, TThen then) {
    using TResult = std::invoke_result_t<TWork&>;
    auto result = std::make_shared<std::optional<TResult>>();
    worker.Post([result, work = std::move(work)]() mutable { result->emplace(work()); }, guard,
                [result, then = std::move(then)](const std::string& error) mutable {
                    then(*result ? std::move(**result) : TResult{}, error);
                });
}

} // namespace tabulex::ui
