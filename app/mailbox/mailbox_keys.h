#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QString>

// The texts that identify mailboxes and notifications across the mailbox screen.
class MailboxKeys {
public:
    // Lower-case address + "::" + lower-case folder path.
    static QString mailboxKey(const QString &address, const QString &folderPath);
    // With a UID (else a sequence number): lower-case address + "::inbox::" + number; otherwise
    // lower-case address "::" lower-case sender "::" subject "::" receive time in ms (0 when undated).
    static QString notificationKey(const QString &address, const MailMessageItem &message);
};
