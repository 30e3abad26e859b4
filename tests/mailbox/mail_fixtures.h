#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Small message records for the mailbox tests.
namespace MailFixtures {

struct MessageFields {
    std::optional<qint64> uid;
    std::optional<QDateTime> receivedAt;
    bool seen = false;
    bool flagged = false;
    QString subject = QStringLiteral("Subject");
    QString senderEmail = QStringLiteral("sender@example.test");
    std::optional<QString> cachedBodyText;
    std::optional<QString> cachedBodyHtml;
    std::optional<bool> cachedHasAttachments;
    std::optional<qint64> sequenceId;
};

MailMessageItem message(const MessageFields &fields);
// A header-only message with a UID and a receive time.
MailMessageItem headerOnly(qint64 uid, const QDateTime &receivedAt);
QDateTime at(int minutes); // 2026-12-16 08:00 UTC plus minutes

} // namespace MailFixtures
