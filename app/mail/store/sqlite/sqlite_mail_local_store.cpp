/*
 * Serves the store's asynchronous API on two worker threads, each owning one SQLite connection:
 * writes run on the writer and reads on the reader. Each method first awaits initialize, then
 * posts a lambda holding copies of its arguments to one thread and awaits the QFuture it returns,
 * so database errors surface at that co_await. initialize opens the writer connection, then the
 * reader, then runs the legacy JSON import on the writer. Concurrent callers share one opening
 * through m_opening, and a failed open returns the state to NotInitialised so a later call tries
 * again.
 */
#include "mail/store/sqlite/sqlite_mail_local_store.h"

#include "mail/store/sqlite/mail_store_legacy_import.h"
#include "mail/store/sqlite/mail_store_search_sql.h"
#include "mail/store/sqlite/mail_store_sql.h"
#include "mail/store/sqlite/sqlite_store_thread.h"

#include <QCoroFuture>
#include <QPromise>

using Connection = SqliteStoreThread::Connection;

SqliteMailLocalStore::SqliteMailLocalStore(QString dataDir, Options options)
    : m_files(dataDir), m_options(options),
      m_writer(std::make_unique<SqliteStoreThread>(QStringLiteral("mail store writer"))),
      m_reader(std::make_unique<SqliteStoreThread>(QStringLiteral("mail store reader")))
{}

SqliteMailLocalStore::~SqliteMailLocalStore()
{
    // Queued work finishes first: the writer's last batch is committed before its connection closes.
    m_reader.reset();
    m_writer.reset();
}

std::unique_ptr<SqliteMailLocalStore> createMailLocalStore(const QString &dataDir)
{
    return std::make_unique<SqliteMailLocalStore>(dataDir);
}

QCoro::Task<void> SqliteMailLocalStore::initialize()
{
    if (m_state == State::Open) {
        co_return;
    }
    // A second caller arriving during the opening waits on the same future. It takes a copy
    // because _initializeOnce clears m_opening when it finishes.
    if (m_state == State::Opening) {
        QFuture<void> pending = m_opening;
        co_await pending;
        co_return;
    }
    // The future is published, and the state set to Opening, before the first co_await, so any
    // call made while this one is suspended takes the waiting branch.
    auto promise = std::make_shared<QPromise<void>>();
    m_opening = promise->future();
    m_state = State::Opening;
    promise->start();
    std::exception_ptr failure;
    try {
        co_await _initializeOnce();
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is stored in the promise before finish, so the callers waiting on its future see
    // it as well.
    if (failure) {
        promise->setException(failure);
    }
    promise->finish();
    // Rethrown only after finish, so waiting callers are released before this caller sees the
    // error.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> SqliteMailLocalStore::_initializeOnce()
{
    // Copies for the lambdas, which run on the worker threads after this coroutine is suspended.
    const MailStoreFiles files = m_files;
    const MailStoreOpener::WriterOptions writerOptions = m_options.writer;
    try {
        QFuture<void> writerOpen =
            m_writer->run(QStringLiteral("open"), [files, writerOptions](Connection &c) {
                // Drops any connection this thread already holds before assigning the new one.
                c.reset();
                c = MailStoreOpener::openWriter(files, writerOptions);
            });
        co_await writerOpen;
        // Runs only once the writer has opened; if the writer fails, the reader is never opened.
        QFuture<void> readerOpen = m_reader->run(QStringLiteral("open reader"), [files](Connection &c) {
            c.reset();
            c = MailStoreOpener::openReader(files);
        });
        co_await readerOpen;
    } catch (...) {
        // Undoes the Opening state so the next initialize call starts a fresh attempt instead of
        // waiting on a finished future.
        m_state = State::NotInitialised;
        m_opening = QFuture<void>();
        throw;
    }
    ++m_openCount;
    m_state = State::Open;
    m_opening = QFuture<void>();
    // Runs after the state is already Open. A failure here reaches this initialize call and its
    // waiters, but the store stays open, later calls return at once, and the import is not
    // retried.
    QFuture<void> import = m_writer->run(QStringLiteral("legacy cache import"), [files](Connection &c) {
        MailStoreLegacyImport::_migrateLegacyJson(SqliteStoreThread::requireOpen(c), files);
    });
    co_await import;
}

QCoro::Task<void> SqliteMailLocalStore::saveFolders(QList<CachedMailFolder> folders)
{
    co_await initialize();
    // The early return comes after initialize, so even an empty save opens the store.
    if (folders.isEmpty()) {
        co_return;
    }
    QFuture<void> done = m_writer->run(QStringLiteral("saveFolders"), [folders](Connection &c) {
        MailStoreSql::saveFolders(SqliteStoreThread::requireOpen(c), folders);
    });
    co_await done;
}

QCoro::Task<QList<CachedMailFolder>> SqliteMailLocalStore::readFolders(QString accountId)
{
    co_await initialize();
    // Reads go to the reader thread, so they do not queue behind writes waiting on the writer
    // thread.
    QFuture<QList<CachedMailFolder>> rows =
        m_reader->run(QStringLiteral("readFolders"), [accountId](Connection &c) {
            return MailStoreSql::readFolders(SqliteStoreThread::requireOpen(c), accountId);
        });
    QList<CachedMailFolder> result = co_await rows;
    co_return result;
}

QCoro::Task<void> SqliteMailLocalStore::saveMessages(QList<CachedMailMessage> messages)
{
    // An empty batch does not queue any work on the writer.
    co_await initialize();
    if (messages.isEmpty()) {
        co_return;
    }
    QFuture<void> done = m_writer->run(QStringLiteral("saveMessages"), [messages](Connection &c) {
        MailStoreSql::saveMessages(SqliteStoreThread::requireOpen(c), messages);
    });
    co_await done;
}

QCoro::Task<QList<CachedMailMessage>>
SqliteMailLocalStore::readMessages(QString accountId, QString folderPath, qint64 limit, qint64 offset)
{
    co_await initialize();
    QFuture<QList<CachedMailMessage>> rows =
        m_reader->run(QStringLiteral("readMessages"), [accountId, folderPath, limit, offset](Connection &c) {
            return MailStoreSql::readMessages(SqliteStoreThread::requireOpen(c), accountId, folderPath, limit,
                                              offset);
        });
    QList<CachedMailMessage> result = co_await rows;
    co_return result;
}

QCoro::Task<std::optional<CachedMailMessage>>
SqliteMailLocalStore::readMessage(QString accountId, QString folderPath, qint64 uid)
{
    co_await initialize();
    QFuture<std::optional<CachedMailMessage>> row =
        m_reader->run(QStringLiteral("readMessage"), [accountId, folderPath, uid](Connection &c) {
            return MailStoreSql::readMessage(SqliteStoreThread::requireOpen(c), accountId, folderPath, uid);
        });
    std::optional<CachedMailMessage> result = co_await row;
    co_return result;
}

QCoro::Task<QList<CachedMailMessage>> SqliteMailLocalStore::readMessagesInUidRange(QString accountId,
                                                                                   QString folderPath,
                                                                                   qint64 firstUid,
                                                                                   qint64 lastUid)
{
    co_await initialize();
    // The lambda captures the range bounds by value; an inverted range yields an empty list.
    QFuture<QList<CachedMailMessage>> rows = m_reader->run(
        QStringLiteral("readMessagesInUidRange"), [accountId, folderPath, firstUid, lastUid](Connection &c) {
            return MailStoreSql::readMessagesInUidRange(SqliteStoreThread::requireOpen(c), accountId,
                                                        folderPath, firstUid, lastUid);
        });
    QList<CachedMailMessage> result = co_await rows;
    co_return result;
}

QCoro::Task<QList<CachedMailMessage>> SqliteMailLocalStore::searchMessages(CachedMailQuery query)
{
    co_await initialize();
    QFuture<QList<CachedMailMessage>> rows =
        m_reader->run(QStringLiteral("searchMessages"), [query](Connection &c) {
            return MailStoreSearchSql::searchMessages(SqliteStoreThread::requireOpen(c), query);
        });
    QList<CachedMailMessage> result = co_await rows;
    co_return result;
}

QCoro::Task<void> SqliteMailLocalStore::deleteMessage(QString accountId, QString folderPath, qint64 uid)
{
    co_await initialize();
    // Queued on the writer thread, so it runs after writes queued before it.
    QFuture<void> done =
        m_writer->run(QStringLiteral("deleteMessage"), [accountId, folderPath, uid](Connection &c) {
            MailStoreSql::deleteMessage(SqliteStoreThread::requireOpen(c), accountId, folderPath, uid);
        });
    co_await done;
}

QCoro::Task<void> SqliteMailLocalStore::clearFolder(QString accountId, QString folderPath)
{
    co_await initialize();
    QFuture<void> done = m_writer->run(QStringLiteral("clearFolder"), [accountId, folderPath](Connection &c) {
        MailStoreSql::clearFolder(SqliteStoreThread::requireOpen(c), accountId, folderPath);
    });
    co_await done;
}

QCoro::Task<void> SqliteMailLocalStore::saveSyncState(MailSyncState state)
{
    co_await initialize();
    // The state is captured by value, so the writer thread works on its own copy.
    QFuture<void> done = m_writer->run(QStringLiteral("saveSyncState"), [state](Connection &c) {
        MailStoreSql::saveSyncState(SqliteStoreThread::requireOpen(c), state);
    });
    co_await done;
}

QCoro::Task<std::optional<MailSyncState>> SqliteMailLocalStore::readSyncState(QString accountId,
                                                                              QString folderPath)
{
    co_await initialize();
    QFuture<std::optional<MailSyncState>> row =
        m_reader->run(QStringLiteral("readSyncState"), [accountId, folderPath](Connection &c) {
            return MailStoreSql::readSyncState(SqliteStoreThread::requireOpen(c), accountId, folderPath);
        });
    std::optional<MailSyncState> result = co_await row;
    co_return result;
}

QCoro::Task<void> SqliteMailLocalStore::savePendingOperation(PendingMailOperation operation)
{
    co_await initialize();
    QFuture<void> done = m_writer->run(QStringLiteral("savePendingOperation"), [operation](Connection &c) {
        MailStoreSql::savePendingOperation(SqliteStoreThread::requireOpen(c), operation);
    });
    co_await done;
}

QCoro::Task<void> SqliteMailLocalStore::savePendingOperations(QList<PendingMailOperation> operations)
{
    co_await initialize();
    // Posted as a single job, so all the operations commit in one transaction on the writer.
    QFuture<void> done = m_writer->run(QStringLiteral("savePendingOperations"), [operations](Connection &c) {
        MailStoreSql::savePendingOperations(SqliteStoreThread::requireOpen(c), operations);
    });
    co_await done;
}

QCoro::Task<QList<PendingMailOperation>> SqliteMailLocalStore::readPendingOperations(QString accountId)
{
    co_await initialize();
    QFuture<QList<PendingMailOperation>> rows =
        m_reader->run(QStringLiteral("readPendingOperations"), [accountId](Connection &c) {
            return MailStoreSql::readPendingOperations(SqliteStoreThread::requireOpen(c), accountId);
        });
    QList<PendingMailOperation> result = co_await rows;
    co_return result;
}

QCoro::Task<void> SqliteMailLocalStore::deletePendingOperations(QStringList ids)
{
    co_await initialize();
    // An empty id list reaches the writer thread, which returns without opening a transaction.
    QFuture<void> done = m_writer->run(QStringLiteral("deletePendingOperations"), [ids](Connection &c) {
        MailStoreSql::deletePendingOperations(SqliteStoreThread::requireOpen(c), ids);
    });
    co_await done;
}

QCoro::Task<void> SqliteMailLocalStore::clearAccount(QString accountId)
{
    co_await initialize();
    // Deletes messages, folders, sync states and pending operations of the account in one
    // transaction.
    QFuture<void> done = m_writer->run(QStringLiteral("clearAccount"), [accountId](Connection &c) {
        MailStoreSql::clearAccount(SqliteStoreThread::requireOpen(c), accountId);
    });
    co_await done;
}

QCoro::Task<void> SqliteMailLocalStore::clearAll()
{
    co_await initialize();
    // Empties all four tables for every account in one transaction.
    QFuture<void> done = m_writer->run(QStringLiteral("clearAll"), [](Connection &c) {
        MailStoreSql::clearAll(SqliteStoreThread::requireOpen(c));
    });
    co_await done;
}

QCoro::Task<void> SqliteMailLocalStore::keepOnlyAccounts(QStringList accountIds)
{
    co_await initialize();
    // The ids are lowercased and compared on the writer thread; an empty list empties every table.
    QFuture<void> done = m_writer->run(QStringLiteral("keepOnlyAccounts"), [accountIds](Connection &c) {
        MailStoreSql::keepOnlyAccounts(SqliteStoreThread::requireOpen(c), accountIds);
    });
    co_await done;
}
