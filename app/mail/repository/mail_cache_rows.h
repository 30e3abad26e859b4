#pragma once

#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/store/records/cached_mail_folder.h"
#include "mail/store/records/cached_mail_message.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Conversions between the records the screens use and the rows of the offline cache, and the rule that
// merges a fresh row into a cached one. Pure functions; the repository does the reading and writing.
namespace MailCacheRows {

// One row per item that has a UID or a sequence number (the UID wins); bodies that are only the
// "no text content" notice are stored as absent.
QList<CachedMailMessage> toCachedMessages(const QString &accountId, const MailFolderItem &folder,
                                          const QList<MailMessageItem> &items, const QDateTime &now);
// To then Cc addresses, each as "\"Name\" <address>" (quotes in the name become apostrophes) or bare.
QString recipientsOf(const MailMessageItem &item);

MailMessageItem messageFromCache(const CachedMailMessage &row);
MailFolderItem folderFromCache(const CachedMailFolder &row);
CachedMailFolder folderToCache(const QString &accountId, const MailFolderItem &folder, const QDateTime &now);

// The fresh row, keeping the cached texts the fresh one lacks and always the cached bodies.
CachedMailMessage mergeRow(const CachedMailMessage &cached, const CachedMailMessage &fresh);
// The item with the cached body, preview, date and attachment mark filled in.
MailMessageItem mergeCachedBody(const MailMessageItem &item, const CachedMailMessage &row);

// The item's UID, else its sequence number.
std::optional<qint64> cacheIdOf(const MailMessageItem &item);

} // namespace MailCacheRows
