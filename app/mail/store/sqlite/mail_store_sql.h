#pragma once

#include "mail/store/records/cached_mail_folder.h"
#include "mail/store/records/cached_mail_message.h"
#include "mail/store/records/mail_sync_state.h"
#include "mail/store/records/pending_mail_operation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SqliteDatabase;

// The store's statements, run synchronously on one connection. Rows pass through the records' JSON
// maps, whose keys are the column names (message rows are read column by column with the same rules,
// see CachedMessageRow). Every value is a bound parameter. Writes of several rows run
// in one transaction; errors (SqliteError, MailRecordFormatError) reach the caller.
namespace MailStoreSql {

void saveFolders(SqliteDatabase &db, const QList<CachedMailFolder> &folders);
QList<CachedMailFolder> readFolders(SqliteDatabase &db, const QString &accountId);

void saveMessages(SqliteDatabase &db, const QList<CachedMailMessage> &messages);
QList<CachedMailMessage> readMessages(SqliteDatabase &db, const QString &accountId, const QString &folderPath,
                                      qint64 limit, qint64 offset);
std::optional<CachedMailMessage> readMessage(SqliteDatabase &db, const QString &accountId,
                                             const QString &folderPath, qint64 uid);
QList<CachedMailMessage> readMessagesInUidRange(SqliteDatabase &db, const QString &accountId,
                                                const QString &folderPath, qint64 firstUid, qint64 lastUid);
void deleteMessage(SqliteDatabase &db, const QString &accountId, const QString &folderPath, qint64 uid);
void clearFolder(SqliteDatabase &db, const QString &accountId, const QString &folderPath);

void saveSyncState(SqliteDatabase &db, const MailSyncState &state);
std::optional<MailSyncState> readSyncState(SqliteDatabase &db, const QString &accountId,
                                           const QString &folderPath);

void savePendingOperation(SqliteDatabase &db, const PendingMailOperation &operation);
// Oldest first.
QList<PendingMailOperation> readPendingOperations(SqliteDatabase &db, const QString &accountId);
void savePendingOperations(SqliteDatabase &db, const QList<PendingMailOperation> &operations);
void deletePendingOperations(SqliteDatabase &db, const QStringList &ids);

void clearAccount(SqliteDatabase &db, const QString &accountId);
void clearAll(SqliteDatabase &db);
void keepOnlyAccounts(SqliteDatabase &db, const QStringList &accountIds);

} // namespace MailStoreSql
