#pragma once

#include "mail/store/records/cached_mail_folder.h"
#include "mail/store/records/cached_mail_message.h"
#include "mail/store/records/mail_sync_state.h"
#include "mail/store/records/pending_mail_operation.h"

#include <QDateTime>
#include <QString>

// Records and hand-made databases shared by the store tests.
namespace StoreTestData {

QDateTime at(const QString &isoLocal);
CachedMailMessage message(const QString &account, const QString &folder, qint64 uid,
                          const QString &receivedAt = QString());
CachedMailFolder folder(const QString &account, const QString &path, const QString &displayName);
MailSyncState syncState(const QString &account, const QString &folder, qint64 lastUid);
PendingMailOperation pending(const QString &id, const QString &account);

// Creates a database file as the program's version 1 or 2 left it, with one row in each table.
void createOldDatabase(const QString &path, int version);

// The legacy JSON cache with two folders of one account, three messages, a sync state and an operation.
QByteArray legacyCacheJson();

} // namespace StoreTestData
