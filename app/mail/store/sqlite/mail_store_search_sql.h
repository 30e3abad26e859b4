#pragma once

#include "mail/store/records/cached_mail_message.h"
#include "mail/store/records/cached_mail_query.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SqliteDatabase;

// The cache's full-text search: the index "message_search" (FTS5 over subject, names, addresses, preview
// and bodies, diacritics removed) that triggers on the messages table keep current, and the query over it.
namespace MailStoreSearchSql {

// The statements that create the index and its triggers (a new file, and the upgrade to version 4).
const QList<const char *> &createStatements();
// Fills the index from every row already cached (the upgrade of an older file).
void fillFromMessages(SqliteDatabase &db);

// The matching messages, best matches of the words first, else newest first; at most query.limit.
QList<CachedMailMessage> searchMessages(SqliteDatabase &db, const CachedMailQuery &query);

// The FTS5 expression for the query's words and text fields, each a quoted phrase whose last token may be
// a prefix; absent when none of them holds a letter or digit.
std::optional<QString> matchExpression(const CachedMailQuery &query);

} // namespace MailStoreSearchSql
