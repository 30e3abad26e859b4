#pragma once

#include "mail/store/records/cached_mail_folder.h"
#include "mail/store/records/cached_mail_message.h"
#include "mail/store/records/cached_mail_query.h"
#include "mail/store/records/mail_sync_state.h"
#include "mail/store/records/pending_mail_operation.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The offline copy of every account's folders, messages, sync states and queued operations.
// Every operation first awaits initialize(); failures arrive as MailStoreException.
class MailLocalStore {
public:
    virtual ~MailLocalStore() = default;

    virtual QCoro::Task<void> initialize() = 0;

    virtual QCoro::Task<void> saveFolders(QList<CachedMailFolder> folders) = 0;
    // Inbox first, then by display name ignoring case.
    virtual QCoro::Task<QList<CachedMailFolder>> readFolders(QString accountId) = 0;

    virtual QCoro::Task<void> saveMessages(QList<CachedMailMessage> messages) = 0;
    // Newest first (received time, else update time; then UID), limit rows from offset.
    virtual QCoro::Task<QList<CachedMailMessage>> readMessages(QString accountId, QString folderPath,
                                                               qint64 limit, qint64 offset = 0) = 0;
    virtual QCoro::Task<std::optional<CachedMailMessage>> readMessage(QString accountId, QString folderPath,
                                                                      qint64 uid) = 0;
    // The cached messages of the folder with firstUid <= uid <= lastUid, in no particular order: one read for
    // a whole batch of a sync instead of one per message.
    virtual QCoro::Task<QList<CachedMailMessage>>
    readMessagesInUidRange(QString accountId, QString folderPath, qint64 firstUid, qint64 lastUid) = 0;
    // The cached messages of every account and folder that may match the query (its full-text index and
    // columns), best matches first, at most query.limit.
    virtual QCoro::Task<QList<CachedMailMessage>> searchMessages(CachedMailQuery query) = 0;
    virtual QCoro::Task<void> deleteMessage(QString accountId, QString folderPath, qint64 uid) = 0;
    // The folder's messages and its sync state.
    virtual QCoro::Task<void> clearFolder(QString accountId, QString folderPath) = 0;

    virtual QCoro::Task<void> saveSyncState(MailSyncState state) = 0;
    virtual QCoro::Task<std::optional<MailSyncState>> readSyncState(QString accountId,
                                                                    QString folderPath) = 0;

    virtual QCoro::Task<void> savePendingOperation(PendingMailOperation operation) = 0;
    // Several at once, in one transaction.
    virtual QCoro::Task<void> savePendingOperations(QList<PendingMailOperation> operations) = 0;
    // One account's queued operations (exact id), oldest first.
    virtual QCoro::Task<QList<PendingMailOperation>> readPendingOperations(QString accountId) = 0;
    // Removes the queued operations with these ids (unknown ids are ignored), in one transaction.
    virtual QCoro::Task<void> deletePendingOperations(QStringList ids) = 0;

    // Every row of one account (exact id).
    virtual QCoro::Task<void> clearAccount(QString accountId) = 0;
    virtual QCoro::Task<void> clearAll() = 0;
    // Drops every account whose id, ignoring case, is not among accountIds; all of them when it is empty.
    virtual QCoro::Task<void> keepOnlyAccounts(QStringList accountIds) = 0;
};
