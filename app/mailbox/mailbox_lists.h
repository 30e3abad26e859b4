#pragma once

#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/unified_mail_item.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

// Pure list helpers of the mailbox views.
class MailboxLists {
public:
    // Each message as an item of the account and folder.
    static QList<UnifiedMailItem> itemsFor(const QString &accountEmail, const QString &folderPath,
                                           const QList<MailMessageItem> &messages);
    // sortTime newest first; equal times keep their order (no further tie-break).
    static QList<UnifiedMailItem> sortedNewestFirst(QList<UnifiedMailItem> items);
    // The items the list shows: in the Snoozed view all of them, elsewhere those not snoozed past now.
    static QList<UnifiedMailItem> displayItems(const QList<UnifiedMailItem> &items,
                                               const QMap<QString, QDateTime> &snoozedUntil, bool snoozedView,
                                               const QDateTime &now);
    // Items of the given list whose key is pinned, newest first.
    static QList<UnifiedMailItem> pinnedItems(const QList<UnifiedMailItem> &items,
                                              const QSet<QString> &pinned);
    // Items snoozed past now, by wake time, earliest first.
    static QList<UnifiedMailItem> snoozedItems(const QList<UnifiedMailItem> &items,
                                               const QMap<QString, QDateTime> &snoozedUntil,
                                               const QDateTime &now);
    // A refreshed first page of an inbox over the messages loaded so far: the page stands for everything down
    // to its oldest UID, and the older pages loaded before stay after it, so the list keeps its length and
    // the user's place. A page shorter than pageSize is the whole inbox; a page whose messages lack UIDs
    // cannot be placed and replaces the list.
    static QList<MailMessageItem> refreshedInbox(const QList<MailMessageItem> &loaded,
                                                 const QList<MailMessageItem> &page, int pageSize);
    static int unseenCount(const QList<MailMessageItem> &messages);
    // The first folder that is an inbox (flag or path); absent when none.
    static std::optional<MailFolderItem> inboxOf(const QList<MailFolderItem> &folders);
    // The larger of the unseen loaded messages and the inbox's unseen counter (when the inbox is listed).
    static int unreadFromFolders(const QList<MailMessageItem> &inboxMessages,
                                 const QList<MailFolderItem> &folders);
};
