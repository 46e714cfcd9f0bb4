#include "ui/run/DbWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <stdexcept>

namespace tabulex::ui {

TDbWorker::TDbWorker() : FThread([this] { Loop(); }) {}

TDbWorker::~TDbWorker() {
    {
        std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TDbWorker::Post(TJob job, QObject* context, TDone done) {
    {
        std::lock_guard lock(FMutex);
        FQueue.push_back({std::move(job), context, std::move(done)});
        ++FPending;
    }
    FWake.notify_one();
}

bool TDbWorker::Busy() const {
    std::lock_guard lock(FMutex);
    return FPending > 0;
}

void TDbWorker::Loop() {
    for (;;) {
        TEntry entry;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FQuit || !FQueue.empty(); });
            if (FQueue.empty())
                return;
            entry = std::move(FQueue.front());
            FQueue.pop_front();
        }
        std::string error;
        try {
            entry.Job();
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty())
                error = "Unknown error";
        }
        // The done step runs on the window's thread, after the job's writes are visible.
        QMetaObject::invokeMethod(
            this,
            [this, context = entry.Context, done = std::move(entry.Done), error] {
                if (done && context)
                    done(error);
                Finished();
            },
            Qt::QueuedConnection);
    }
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

void TDbWorker::WaitIdle() {
    if (!Busy())
        return;
    QEventLoop loop;
    connect(this, &TDbWorker::Idle, &loop, &QEventLoop::quit);
    if (Busy())
        loop.exec();
}

void TDbWorker::RunAndWait(TJob job) {
    bool finished = false;
    std::string failure;
    QEventLoop loop;
    Post(std::move(job), this, [&](const std::string& error) {
        failure = error;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    if (!failure.empty())
        throw std::runtime_error(failure);
}

} // namespace tabulex::ui
