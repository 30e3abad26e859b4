#include "mailbox/mailbox_lists.h"

#include <algorithm>

QList<UnifiedMailItem> MailboxLists::itemsFor(const QString &accountEmail, const QString &folderPath,
                                              const QList<MailMessageItem> &messages)
{
    QList<UnifiedMailItem> items;
    items.reserve(messages.size());
    for (const MailMessageItem &message : messages)
        items.append(UnifiedMailItem(accountEmail, folderPath, message));
    return items;
}

QList<UnifiedMailItem> MailboxLists::sortedNewestFirst(QList<UnifiedMailItem> items)
{
    std::stable_sort(items.begin(), items.end(), [](const UnifiedMailItem &a, const UnifiedMailItem &b) {
        return a.sortTime().toMSecsSinceEpoch() > b.sortTime().toMSecsSinceEpoch();
    });
    return items;
}

QList<UnifiedMailItem> MailboxLists::displayItems(const QList<UnifiedMailItem> &items,
                                                  const QMap<QString, QDateTime> &snoozedUntil,
                                                  bool snoozedView, const QDateTime &now)
{
    if (snoozedView || snoozedUntil.isEmpty())
        return items;
    QList<UnifiedMailItem> shown;
    shown.reserve(items.size());
    for (const UnifiedMailItem &item : items) {
        const auto it = snoozedUntil.constFind(item.uniqueKey());
        if (it != snoozedUntil.constEnd() && *it > now)
            continue;
        shown.append(item);
    }
    return shown;
}

QList<UnifiedMailItem> MailboxLists::pinnedItems(const QList<UnifiedMailItem> &items,
                                                 const QSet<QString> &pinned)
{
    QList<UnifiedMailItem> found;
    for (const UnifiedMailItem &item : items) {
        if (pinned.contains(item.uniqueKey()))
            found.append(item);
    }
    return sortedNewestFirst(found);
}

QList<UnifiedMailItem> MailboxLists::snoozedItems(const QList<UnifiedMailItem> &items,
                                                  const QMap<QString, QDateTime> &snoozedUntil,
                                                  const QDateTime &now)
{
    QList<std::pair<QDateTime, UnifiedMailItem>> found;
    for (const UnifiedMailItem &item : items) {
        const auto it = snoozedUntil.constFind(item.uniqueKey());
        if (it != snoozedUntil.constEnd() && *it > now)
            found.append({*it, item});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<UnifiedMailItem> result;
    result.reserve(found.size());
    for (const auto &entry : found)
        result.append(entry.second);
    return result;
}

int MailboxLists::unseenCount(const QList<MailMessageItem> &messages)
{
    return static_cast<int>(std::count_if(messages.cbegin(), messages.cend(),
                                          [](const MailMessageItem &m) { return !m.isSeen(); }));
}

std::optional<MailFolderItem> MailboxLists::inboxOf(const QList<MailFolderItem> &folders)
{
    for (const MailFolderItem &folder : folders) {
        if (folder.isInbox())
            return folder;
    }
    return std::nullopt;
}

int MailboxLists::unreadFromFolders(const QList<MailMessageItem> &inboxMessages,
                                    const QList<MailFolderItem> &folders)
{
    const int loaded = unseenCount(inboxMessages);
    const std::optional<MailFolderItem> inbox = inboxOf(folders);
    if (!inbox)
        return loaded;
    return std::max(loaded, static_cast<int>(inbox->mailbox().messagesUnseen));
}

QList<MailMessageItem> MailboxLists::refreshedInbox(const QList<MailMessageItem> &loaded,
                                                    const QList<MailMessageItem> &page, int pageSize)
{
    if (page.size() < pageSize)
        return page;
    qint64 oldest = 0;
    QSet<qint64> inPage;
    for (const MailMessageItem &message : page) {
        const qint64 uid = message.message().uid.value_or(0);
        if (uid <= 0)
            return page;
        inPage.insert(uid);
        oldest = oldest == 0 ? uid : std::min(oldest, uid);
    }
    // Each UID once: pages loaded after new mail arrived overlap the page before them.
    QList<MailMessageItem> merged = page;
    QSet<qint64> taken = inPage;
    for (const MailMessageItem &message : loaded) {
        const qint64 uid = message.message().uid.value_or(0);
        if (uid > 0 && uid < oldest && !taken.contains(uid)) {
            taken.insert(uid);
            merged.append(message);
        }
    }
    return merged;
}
