#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

// The threads that run blocking mail protocol calls, kept apart from Qt's global pool.
QThreadPool *mailWorkerPool();

template <typename T> struct MailWorkerOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs a blocking function on the mail worker pool and awaits it from the calling (UI) thread. The
// function's exception, if any, is rethrown here.
template <typename T, typename F> QCoro::Task<T> runMailWorker(F fn)
{
    QFuture<MailWorkerOutcome<T>> future = QtConcurrent::run(mailWorkerPool(), [fn = std::move(fn)]() {
        MailWorkerOutcome<T> outcome;
        try {
            outcome.value.emplace(fn());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    MailWorkerOutcome<T> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    T value = std::move(*outcome.value);
    co_return value;
}
