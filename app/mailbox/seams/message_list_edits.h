#pragma once

#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/unified_mail_item.h"

#include <QString>

// What the message actions (flag, read/unread, move, delete, pin, snooze) change in the mailbox once they
// have done their work: the list, the loaded inbox, the cache copy and the counts. MailboxController
// implements it; the actions will be a class of their own handed this interface.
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
};
