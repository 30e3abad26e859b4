#include "core/mail_core/local/sqlite_store_thread.h"

#include <QMetaObject>

SqliteStoreThread::SqliteStoreThread(const QString &name)
{
    m_thread.setObjectName(name);
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SqliteStoreThread::~SqliteStoreThread()
{
    // Queued after every earlier job, so those finish first.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_connection.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
    delete m_context; // its thread has ended: nothing can deliver to it any more
}

void SqliteStoreThread::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

SqliteDatabase &SqliteStoreThread::requireOpen(Connection &connection)
{
    if (!connection) {
        throw MailStoreException::openFailed(QStringLiteral("the database is not open"));
    }
    return *connection;
}
