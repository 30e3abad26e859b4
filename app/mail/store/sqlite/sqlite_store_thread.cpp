/*
 * Runs posted jobs one at a time, in posting order, on one std::thread that also owns the
 * connection. post, the destructor and the loop coordinate through one mutex and condition
 * variable.
 */
#include "mail/store/sqlite/sqlite_store_thread.h"

#include <QThread>

SqliteStoreThread::SqliteStoreThread(const QString &name) : m_thread([this, name] { work(name); }) {}

SqliteStoreThread::~SqliteStoreThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SqliteStoreThread::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SqliteStoreThread::work(const QString &name)
{
    QThread::currentThread()->setObjectName(name);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // The loop leaves only once the queue is empty, so jobs posted before destruction still
        // run.
        if (m_jobs.empty()) {
            break; // stopping, and every queued job has run
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        // The job runs unlocked so that post can queue more work meanwhile.
        job();
        job = nullptr; // its captures go on this thread, outside the lock
        lock.lock();
    }
    lock.unlock();
    // The connection is closed on its own thread after the last job.
    m_connection.reset();
}

SqliteDatabase &SqliteStoreThread::requireOpen(Connection &connection)
{
    if (!connection) {
        throw MailStoreException::openFailed(QStringLiteral("the database is not open"));
    }
    return *connection;
}
