#pragma once

#include "mail/protocol/message/mail_envelope.h"
#include "mail/protocol/message/mail_fetch_info.h"
#include "mail/protocol/records/mail_attachment_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/records/mime_message.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Builds the list/reader record of a message: sender label, subject, preview, attachments and inline images.
class MailItemBuilder {
public:
    static MailMessageItem toItem(const MimeMessage &message);
    // Parses a whole raw message (fetched as BODY[]) and builds its record.
    static MailMessageItem fromRaw(const QByteArray &raw, const MailFetchInfo &fetch = {});
    // A record from envelope data only: no body, attachments or inline images.
    static MailMessageItem fromEnvelope(const MailEnvelope &envelope);

    static QString _senderLabel(const MimeMessage &message, const QString &senderEmail);
    static QString _preview(const MimeMessage &message);
    static QList<MailAttachmentItem> _extractAttachments(const MimeMessage &message);
    static QList<MailAttachmentItem> _extractInlineResources(const MimeMessage &message);
    // The Content-ID without one leading "<" and one trailing ">", trimmed; empty when there is none.
    static QString _contentId(const QString &header);
};
