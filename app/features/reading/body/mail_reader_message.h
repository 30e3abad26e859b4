#pragma once

#include "mail/protocol/records/mail_attachment_item.h"

#include <QList>
#include <QString>

// What the message reader shows of one message: its unique key (the reader's choices belong to it), the
// HTML and plain-text bodies, and the inline images that "cid:" references of the HTML resolve to.
struct MailReaderMessage {
    QString key;
    QString html;
    QString plainText;
    QList<MailAttachmentItem> inlineResources;

    bool operator==(const MailReaderMessage &) const = default;
};
