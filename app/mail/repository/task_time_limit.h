#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// Awaits a task for at most a given time. The task cannot be cancelled: when the limit runs out it keeps
// running detached and its late result is dropped.
namespace TaskTimeLimit {

template <typename T> struct Race {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QTimer finished; // runs out at the limit, or at once (restarted with 0) when the task ends
};

template <typename T> QCoro::Task<void> _runInto(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
{
    try {
        T value = co_await std::move(task);
        race->value.emplace(std::move(value));
    } catch (...) {
        race->error = std::current_exception();
    }
    race->done = true;
    race->finished.start(0);
}

// The task's result, or onTimeout() thrown when it did not finish within `limit`.
template <typename T, typename E>
QCoro::Task<T> run(QCoro::Task<T> task, std::chrono::milliseconds limit, E onTimeout)
{
    auto race = std::make_shared<Race<T>>();
    race->finished.setSingleShot(true);
    // Awaiting the timer itself, not its timeout signal: a coroutine connected to a private signal
    // binds a reference to the null QPrivateSignal argument, which is undefined behaviour.
    race->finished.start(limit);
    auto running = _runInto<T>(std::move(task), race);
    if (!race->done) {
        QTimer *finished = &race->finished;
        co_await finished;
    }
    if (!race->done)
        throw onTimeout();
    if (race->error)
        std::rethrow_exception(race->error);
    T result = std::move(*race->value);
    co_return result;
}

} // namespace TaskTimeLimit
