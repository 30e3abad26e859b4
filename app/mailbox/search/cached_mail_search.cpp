/*
 * Links a parsed search to the offline store: cacheQuery maps the filter onto a CachedMailQuery,
 * candidates runs it and rebuilds items from the rows, and joined merges those with the loaded
 * items.
 */
#include "mailbox/search/cached_mail_search.h"

#include "mail/repository/mail_cache_rows.h"
#include "mail/store/sqlite/mail_local_store.h"

#include <QSet>

namespace CachedMailSearch {

CachedMailQuery cacheQuery(const ParsedMailSearch &parsed, int limit)
{
    const MailSearchFilter &filter = parsed.filter;
    CachedMailQuery query;
    query.words = parsed.terms;
    query.from = filter.from;
    // To and CC go into one recipients list with empty ones skipped, so the query no longer tells
    // which field each came from.
    for (const QString &recipient : {filter.to, filter.cc}) {
        if (!recipient.isEmpty())
            query.recipients << recipient;
    }
    query.subject = filter.subject;
    query.body = filter.body;
    query.accountContains = filter.account;
    query.folderContains = filter.folder;
    // Unread wins when both read flags are set; with neither, seen keeps the query's default.
    if (filter.unreadOnly)
        query.seen = false;
    else if (filter.readOnly)
        query.seen = true;
    query.flaggedOnly = filter.flaggedOnly;
    query.withAttachments = filter.withAttachments;
    query.notBefore = filter.after;
    query.before = filter.before;
    query.limit = limit;
    return query;
}

QCoro::Task<QList<UnifiedMailItem>> candidates(MailLocalStore &store, ParsedMailSearch parsed, int limit)
{
    const CachedMailQuery query = cacheQuery(parsed, limit);
    const QList<CachedMailMessage> rows = co_await store.searchMessages(query);
    QList<UnifiedMailItem> items;
    items.reserve(rows.size());
    for (const CachedMailMessage &row : rows)
        items << UnifiedMailItem(row.accountId, row.folderPath, MailCacheRows::messageFromCache(row));
    co_return items;
}

QList<UnifiedMailItem> joined(const QList<UnifiedMailItem> &loaded, const QList<UnifiedMailItem> &cached)
{
    // Loaded items keep their order and win over a cached item with the same unique key; the set
    // also drops repeats within the cached list.
    QList<UnifiedMailItem> out = loaded;
    QSet<QString> keys;
    for (const UnifiedMailItem &item : loaded)
        keys.insert(item.uniqueKey());
    for (const UnifiedMailItem &item : cached) {
        if (!keys.contains(item.uniqueKey())) {
            keys.insert(item.uniqueKey());
            out << item;
        }
    }
    return out;
}

} // namespace CachedMailSearch
