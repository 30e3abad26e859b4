#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QList>

// One page of a folder's message list.
struct MailMessagePage {
    QList<MailMessageItem> messages;
    bool hasMore = false; // another page may exist

    bool isEmpty() const { return messages.isEmpty(); }
    bool operator==(const MailMessagePage &) const = default;
};
