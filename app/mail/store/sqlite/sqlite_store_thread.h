#pragma once

#include "foundation/log.h"
#include "mail/store/sqlite/mail_store_exception.h"
#include "mail/store/sqlite/sqlite_database.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// A thread that owns one SQLite connection. Work is queued to it and runs in order; each piece of work
// gets the connection slot and answers through a QFuture, which a coroutine on another thread can
// co_await. Failures arrive as MailStoreException (and are logged).
//
// The thread is a plain worker over a locked queue rather than a Qt event loop: a read of one page costs
// a few hundred microseconds, and waking an event loop costs a good part of that again.
class SqliteStoreThread {
public:
    using Connection = std::unique_ptr<SqliteDatabase>;

    explicit SqliteStoreThread(const QString &name);
    // Finishes the queued work, closes the connection on its own thread, then stops the thread.
    ~SqliteStoreThread();
    SqliteStoreThread(const SqliteStoreThread &) = delete;
    SqliteStoreThread &operator=(const SqliteStoreThread &) = delete;

    // Runs work(connection) on the thread. The connection slot may be empty (before opening); work that
    // needs it should call requireOpen.
    template <typename Work> auto run(const QString &operation, Work work)
    {
        using Result = std::invoke_result_t<Work &, Connection &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        // Started here rather than on the thread: a watcher is told of each state change by an event on
        // its own thread, and every such event can wake that thread once more.
        promise->start();
        post([this, promise, operation, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work(m_connection);
                } else {
                    promise->addResult(work(m_connection));
                }
            } catch (...) {
                const MailStoreException error = MailStoreException::fromCurrent(operation);
                logLine("vontari.mail_core", error.detail());
                promise->setException(std::make_exception_ptr(error));
            }
            promise->finish();
        });
        return future;
    }

    static SqliteDatabase &requireOpen(Connection &connection);

private:
    void post(std::function<void()> job);
    void work(const QString &name);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs; // guarded by m_mutex
    bool m_stopping = false;                  // guarded by m_mutex
    Connection m_connection;                  // touched only on m_thread
    std::thread m_thread;                     // last: starts once the members above exist
};
