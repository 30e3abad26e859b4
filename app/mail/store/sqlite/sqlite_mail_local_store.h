#pragma once

#include "mail/store/sqlite/mail_local_store.h"
#include "mail/store/sqlite/mail_store_files.h"
#include "mail/store/sqlite/mail_store_opener.h"

#include <QFuture>

#include <memory>

class SqliteStoreThread;

// The SQLite implementation of the local mail store: "mail_core/vontari_mail_v2.sqlite" under the data
// folder. Two threads each own one connection: the writer runs every write (one transaction per batch)
// and the opening; the reader runs every read, so with the WAL journal a read never waits for a long
// write. Operations resume the awaiting coroutine on its own thread. A write is visible to every read
// started after the write's await returned.
class SqliteMailLocalStore : public MailLocalStore {
public:
    struct Options {
        MailStoreOpener::WriterOptions writer;
    };

    explicit SqliteMailLocalStore(QString dataDir, Options options = {});
    ~SqliteMailLocalStore() override;

    // Opens the database once. Concurrent callers share one opening; after a failure the next call
    // tries again. Runs the legacy import after a successful open.
    QCoro::Task<void> initialize() override;

    QCoro::Task<void> saveFolders(QList<CachedMailFolder> folders) override;
    QCoro::Task<QList<CachedMailFolder>> readFolders(QString accountId) override;
    QCoro::Task<void> saveMessages(QList<CachedMailMessage> messages) override;
    QCoro::Task<QList<CachedMailMessage>> readMessages(QString accountId, QString folderPath, qint64 limit,
                                                       qint64 offset = 0) override;
    QCoro::Task<std::optional<CachedMailMessage>> readMessage(QString accountId, QString folderPath,
                                                              qint64 uid) override;
    QCoro::Task<QList<CachedMailMessage>> readMessagesInUidRange(QString accountId, QString folderPath,
                                                                 qint64 firstUid, qint64 lastUid) override;
    QCoro::Task<QList<CachedMailMessage>> searchMessages(CachedMailQuery query) override;
    QCoro::Task<void> deleteMessage(QString accountId, QString folderPath, qint64 uid) override;
    QCoro::Task<void> clearFolder(QString accountId, QString folderPath) override;
    QCoro::Task<void> saveSyncState(MailSyncState state) override;
    QCoro::Task<std::optional<MailSyncState>> readSyncState(QString accountId, QString folderPath) override;
    QCoro::Task<void> savePendingOperation(PendingMailOperation operation) override;
    QCoro::Task<void> savePendingOperations(QList<PendingMailOperation> operations) override;
    QCoro::Task<QList<PendingMailOperation>> readPendingOperations(QString accountId) override;
    QCoro::Task<void> deletePendingOperations(QStringList ids) override;
    QCoro::Task<void> clearAccount(QString accountId) override;
    QCoro::Task<void> clearAll() override;
    QCoro::Task<void> keepOnlyAccounts(QStringList accountIds) override;

    const MailStoreFiles &files() const { return m_files; }
    // How many times the database was opened (diagnostics).
    int openCount() const { return m_openCount; }

private:
    enum class State { NotInitialised, Opening, Open };

    QCoro::Task<void> _initializeOnce();

    MailStoreFiles m_files;
    Options m_options;
    std::unique_ptr<SqliteStoreThread> m_writer;
    std::unique_ptr<SqliteStoreThread> m_reader;
    State m_state = State::NotInitialised;
    QFuture<void> m_opening; // the opening in progress, shared by concurrent callers
    int m_openCount = 0;
};

// A new, not yet initialised store over the given data folder.
std::unique_ptr<SqliteMailLocalStore> createMailLocalStore(const QString &dataDir);
