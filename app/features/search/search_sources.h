#pragma once

#include "mailbox/search/mailbox_search.h"
#include "mailbox/search/smart_mail_search.h"
#include "mailbox/unified_mail_item.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Where the search screen's data comes from: the mailbox's loaded messages and marks, the offline cache,
// the servers and the recent searches of the session store. The mailbox screen fills it from its
// controller (MailHomeViewModel::searchSources); a part left empty contributes nothing.
struct SearchSources {
    std::function<QList<UnifiedMailItem>()> loadedItems;
    std::function<QSet<QString>()> pinnedKeys;
    std::function<QSet<QString>()> snoozedKeys;
    // The cached messages that may match (the full-text index); throws on a store failure.
    std::function<QCoro::Task<QList<UnifiedMailItem>>(ParsedMailSearch)> cachedItems;
    std::function<QCoro::Task<ServerSearchOutcome>(QString)> searchServers;
    std::function<QCoro::Task<QStringList>()> readRecent;
    std::function<QCoro::Task<void>(QString)> addRecent;
    std::function<QCoro::Task<void>()> clearRecent;
    // Whether the message lies in a Sent or Drafts folder (the row then names its first recipient).
    std::function<bool(const UnifiedMailItem &)> isOutgoing;
    // Opens the chosen message in the mailbox.
    std::function<void(const UnifiedMailItem &)> open;
    std::function<QDateTime()> now;
    QString avatarBaseUrl;
};
