#include "mailbox/unified_inbox_merger.h"

#include <QHash>
#include <algorithm>

QList<UnifiedMailItem> UnifiedInboxMerger::merge(const QList<UnifiedMailItem> &items)
{
    QHash<QString, qsizetype> indexByKey;
    QList<UnifiedMailItem> stored;
    stored.reserve(items.size());
    for (const UnifiedMailItem &item : items) {
        const QString key = item.uniqueKey();
        const auto it = indexByKey.constFind(key);
        if (it == indexByKey.constEnd()) {
            indexByKey.insert(key, stored.size());
            stored.append(item);
        } else if (_prefer(item, stored.at(*it))) {
            stored[*it] = item;
        }
    }
    std::sort(stored.begin(), stored.end(), [](const UnifiedMailItem &a, const UnifiedMailItem &b) {
        return _compareNewestFirst(a, b) < 0;
    });
    return stored;
}

bool UnifiedInboxMerger::_hasBody(const MailMessageItem &message)
{
    if (message.cachedBodyText() && !message.cachedBodyText()->trimmed().isEmpty())
        return true;
    if (message.cachedBodyHtml() && !message.cachedBodyHtml()->trimmed().isEmpty())
        return true;
    const std::optional<QString> html = message.bodyHtml();
    return html && !html->trimmed().isEmpty();
}

bool UnifiedInboxMerger::_prefer(const UnifiedMailItem &a, const UnifiedMailItem &b)
{
    const bool aHasBody = _hasBody(a.message());
    const bool bHasBody = _hasBody(b.message());
    if (aHasBody != bHasBody)
        return aHasBody;
    return a.sortTime() > b.sortTime();
}

int UnifiedInboxMerger::_compareNewestFirst(const UnifiedMailItem &a, const UnifiedMailItem &b)
{
    const qint64 ta = a.sortTime().toMSecsSinceEpoch();
    const qint64 tb = b.sortTime().toMSecsSinceEpoch();
    if (ta != tb)
        return ta > tb ? -1 : 1;
    return a.uniqueKey().compare(b.uniqueKey());
}
