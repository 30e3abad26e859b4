#pragma once

#include "mail/protocol/message/mail_fetch_info.h"
#include "mail/protocol/records/mail_address.h"

#include <QList>
#include <QString>

// Envelope-level data of a message as the IMAP server hands it out (no body). Texts are as sent:
// subject and personal names may still hold RFC 2047 encoded words, the date is the header text.
struct MailEnvelope {
    MailFetchInfo fetch;
    QString subject;
    QList<MailAddress> from;
    QList<MailAddress> sender;
    QList<MailAddress> replyTo;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QString date;
    QString messageId;
    QString inReplyTo;

    bool operator==(const MailEnvelope &) const = default;
};
