#pragma once

#include "mail/protocol/records/mail_address.h"
#include "mail/protocol/records/mime_part.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One message as the mail services know it: server identity and flags, decoded headers and the leaf
// parts in document order. Filled from a whole RFC 822 message or from envelope data (no parts then).
struct MimeMessage {
    std::optional<qint64> uid;
    std::optional<qint64> sequenceId;
    QStringList flags; // IMAP flags as sent by the server, e.g. "\Seen", "$Forwarded"
    qint64 size = 0;   // RFC822.SIZE, 0 when unknown

    QString subject; // decoded
    QList<MailAddress> from;
    QList<MailAddress> sender;
    QList<MailAddress> replyTo;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QString toHeader; // decoded header texts, empty when the header is missing
    QString ccHeader;
    QString bccHeader;
    std::optional<QDateTime> date;
    QString messageId;
    QString inReplyTo;
    QStringList references;
    QString listUnsubscribe; // "List-Unsubscribe" header as written (unfolded), empty when missing

    QList<MimePart> parts; // flattened, document order
    bool hasBody = false;  // parts come from a whole message (not only its envelope)

    bool hasFlag(const QString &flag) const { return flags.contains(flag, Qt::CaseInsensitive); }
    bool isSeen() const { return hasFlag(QStringLiteral("\\Seen")); }
    bool isFlagged() const { return hasFlag(QStringLiteral("\\Flagged")); }
    bool isAnswered() const { return hasFlag(QStringLiteral("\\Answered")); }

    // The decoded text of the first non-attachment part of this type whose text is not blank, trimmed.
    std::optional<QString> firstText(const QString &mediaType) const;

    bool operator==(const MimeMessage &) const = default;
};
