#pragma once

#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/unified_mail_item.h"

#include <QList>
#include <QSet>
#include <QString>

// What the message actions (flag, read/unread, move, delete, pin, snooze, block) change in the mailbox once
// they have done their work: the list, the loaded inbox, the cache copy, the counts and the local marks.
// MailboxController implements it; MessageActions (mailbox/actions) is handed this interface.
class MessageListEdits {
public:
    virtual ~MessageListEdits() = default;

    // Puts a changed message into the visible list, the loaded inbox and (same key) the open item.
    virtual void replaceVisibleMessage(const UnifiedMailItem &item, const MailMessageItem &message) = 0;
    // Takes an item out of the list, the loaded inbox and the cache.
    virtual void removeVisibleItem(const UnifiedMailItem &item) = 0;
    // Remembers a local read/unread change for 120 s and writes it to the cache.
    virtual void rememberSeen(const QString &address, const QString &folderPath,
                              const MailMessageItem &message, bool seen) = 0;
    // Changes an account's unread count by delta (never below 0).
    virtual void adjustAccountUnread(const QString &address, int delta) = 0;
    // Puts items that removeVisibleItem took out back (an undone delete, a delete the server refused): at
    // the top of the list those not in it, into the loaded inbox with its unread count, and into the cache.
    virtual void restoreVisibleItems(const QList<UnifiedMailItem> &items) = 0;
    // Pinned keys or snoozes changed in the local marks: the list and the counts show them.
    virtual void localMarksChanged() = 0;
    // The blocked senders (lower-case addresses) from now on: background sync moves their new mail to Junk.
    virtual void setBlockedSenders(QSet<QString> senders) = 0;
};
