/*
 * Runs posted jobs one at a time on a thread of its own and brings each done step back to this
 * object's thread. Post appends to FQueue under FMutex and wakes Loop, which takes the front
 * entry, marks it in FRunning, runs it, then queues its done step and Finished. FPending counts
 * jobs whose done step has not run yet and drives Idle. FPosted and FRan count jobs posted and
 * jobs run or dropped, and drive Drain.
 */
#include "ui/run/DbWorker.h"

#include "db/DbConnection.h"

#include <QEventLoop>
#include <QMetaObject>
#include <map>

namespace tabulex::ui {

// FThread is the last member declared, so it is made last: Loop starts only once the mutex, queue
// and counters exist.
TDbWorker::TDbWorker(TDbConnection* connection)
    : FConnection(connection), FThread([this] { Loop(); }) {}

// Loop returns only when FQuit is set and the queue is empty, so the join waits for every job
// still queued to run.
TDbWorker::~TDbWorker() {
    {
        std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
}

// The map holds weak pointers, so a worker dies with its last holder; a later lock on that address
// yields null and a new worker is made.
std::shared_ptr<TDbWorker> TDbWorker::Of(TDbConnection& connection) {
    // Workers are made and dropped on the window's thread only.
    static std::map<TDbConnection*, std::weak_ptr<TDbWorker>> workers;
    std::shared_ptr<TDbWorker> worker = workers[&connection].lock();
    if (!worker) {
        worker = std::make_shared<TDbWorker>(&connection);
        workers[&connection] = worker;
    }
    return worker;
}

void TDbWorker::Post(TJob job, QObject* context, TDone done) {
    {
        std::lock_guard lock(FMutex);
        // The context is stored twice: as a QPointer that turns null on deletion and decides
        // whether done runs, and as a plain Owner pointer that Withdraw and Interrupt only
        // compare.
        FQueue.push_back({std::move(job), context, context, std::move(done)});
        ++FPending;
        ++FPosted;
    }
    FWake.notify_one();
}

void TDbWorker::Withdraw(const QObject* context) {
    int dropped = 0;
    {
        std::lock_guard lock(FMutex);
        for (auto entry = FQueue.begin(); entry != FQueue.end();)
            if (entry->Owner == context) {
                entry = FQueue.erase(entry);
                ++dropped;
            } else {
                ++entry;
            }
        // Dropped jobs count as run, so a Drain that waits on them is released; their done steps
        // are never called, but Finished runs once per dropped job to keep FPending right.
        FRan += dropped;
        if (FRunning == context && FConnection)
            FConnection->Interrupt();
    }
    FDrained.notify_all();
    for (int i = 0; i < dropped; ++i)
        Finished();
}

void TDbWorker::Interrupt() {
    std::lock_guard lock(FMutex);
    if (FRunning && FConnection)
        FConnection->Interrupt();
}

void TDbWorker::Interrupt(const QObject* owner) {
    std::lock_guard lock(FMutex);
    if (owner && FRunning == owner && FConnection)
        FConnection->Interrupt();
}

bool TDbWorker::Busy() const {
    std::lock_guard lock(FMutex);
    return FPending > 0;
}

bool TDbWorker::RunningFor(const QObject* owner) const {
    std::lock_guard lock(FMutex);
    return owner && FRunning == owner;
}

void TDbWorker::Loop() {
    for (;;) {
        TEntry entry;
        {
            std::unique_lock lock(FMutex);
            // Once FQuit is set, the jobs still queued keep running; only an empty queue ends the
            // loop.
            FWake.wait(lock, [this] { return FQuit || !FQueue.empty(); });
            if (FQueue.empty())
                return;
            entry = std::move(FQueue.front());
            FQueue.pop_front();
            if (FConnection)
                FConnection->BeginWork();
            FRunning = entry.Owner;
        }
        std::string error;
        try {
            entry.Job();
        } catch (const std::exception& e) {
            error = e.what();
            // An exception with an empty what() would read as success to done, since an empty
            // error means success.
            if (error.empty())
                error = "Unknown error";
        }
        {
            std::lock_guard lock(FMutex);
            FRunning = nullptr;
            ++FRan;
        }
        FDrained.notify_all();
        // The done step runs on the window's thread, after the job's writes are visible.
        QMetaObject::invokeMethod(
            this,
            [this, context = entry.Context, done = std::move(entry.Done), error] {
                // done is skipped when the context was deleted, but Finished runs either way, so
                // FPending still reaches zero and Idle still fires.
                if (done && context)
                    done(error);
                Finished();
            },
            Qt::QueuedConnection);
    }
}

void TDbWorker::Drain() {
    std::unique_lock lock(FMutex);
    // Only jobs posted before the call are waited for. Example: posted 5 and ran 3, so Drain
    // returns after two more, even if new jobs arrive meanwhile.
    const std::uint64_t posted = FPosted;
    FDrained.wait(lock, [&] { return FRan >= posted; });
}

void TDbWorker::Finished() {
    bool idle;
    {
        std::lock_guard lock(FMutex);
        idle = --FPending == 0;
    }
    if (idle)
        emit Idle();
}

// Idle comes from Finished, which runs through the event loop, so exec lets the queued done steps
// run until the last one signals.
void TDbWorker::WaitIdle() {
    if (!Busy())
        return;
    QEventLoop loop;
    connect(this, &TDbWorker::Idle, &loop, &QEventLoop::quit);
    if (Busy())
        loop.exec();
}

} // namespace tabulex::ui
