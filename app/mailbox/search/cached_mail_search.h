#pragma once

#include "mail/store/records/cached_mail_query.h"
#include "mailbox/search/smart_mail_search.h"
#include "mailbox/unified_mail_item.h"

#include <QCoroTask>
#include <QList>

class MailLocalStore;

// The search over everything in the offline cache, not only what the mailbox has loaded: the cache's
// full-text index and columns narrow the rows, SmartMailSearch then decides what matches and its order.
namespace CachedMailSearch {

// What the cache is asked for a parsed query: its terms, text filters and column filters. Filters the
// cache cannot answer (pinned, snoozed, sizes) are left to SmartMailSearch.
CachedMailQuery cacheQuery(const ParsedMailSearch &parsed, int limit);

// The cached messages that may match, as items of their account and folder. Throws MailStoreException.
QCoro::Task<QList<UnifiedMailItem>> candidates(MailLocalStore &store, ParsedMailSearch parsed, int limit);

// The loaded items, then the cached ones not among them.
QList<UnifiedMailItem> joined(const QList<UnifiedMailItem> &loaded, const QList<UnifiedMailItem> &cached);

} // namespace CachedMailSearch
