#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace tabulex::ui {

//! Runs work on Qt's thread pool and hands its result to then(result, error) on the
//! window's thread while guard lives; the result is default-made when work threw. For work
//! that needs no database connection (a workbook's sheets, the secret store), so that it
//! never waits behind a connection's long jobs.
template <class TWork, class TThen>
void RunAside(QObject* guard, TWork work, TThen then) {
    using TResult = std::invoke_result_t<TWork&>;
    QThreadPool::globalInstance()->start([context = QPointer<QObject>(guard),
                                          work = std::move(work),
                                          then = std::move(then)]() mutable {
        TResult result{};
        std::string error;
        try {
            result = work();
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The guard is looked at on the window's thread only, where it is deleted.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [context = std::move(context), then = std::move(then), result = std::move(result),
             error = std::move(error)]() mutable {
                if (context)
                    then(std::move(result), error);
            },
            Qt::QueuedConnection);
    });
}

} // namespace tabulex::ui
