#pragma once

#include "mail/protocol/records/mail_attachment_item.h"
#include "mail/protocol/records/mime_message.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One message as shown in lists and the reader. Immutable: every text is made well-formed when the
// record is built, and changes are made by building a new record (copyWith).
class MailMessageItem {
public:
    struct Fields {
        MimeMessage message;
        QString sender;
        QString senderEmail;
        QString subject;
        QString preview;
        std::optional<QDateTime> receivedAt;
        bool isSeen = false;
        bool isFlagged = false;
        QList<MailAttachmentItem> attachments;
        QList<MailAttachmentItem> inlineResources;
        std::optional<bool> cachedHasAttachments;
        std::optional<QString> cachedBodyText;
        std::optional<QString> cachedBodyHtml;
    };

    MailMessageItem() : MailMessageItem(Fields{}) {}
    explicit MailMessageItem(Fields fields);

    const MimeMessage &message() const { return m.message; }
    const QString &sender() const { return m.sender; }
    const QString &senderEmail() const { return m.senderEmail; }
    const QString &subject() const { return m.subject; }
    const QString &preview() const { return m.preview; }
    const std::optional<QDateTime> &receivedAt() const { return m.receivedAt; }
    bool isSeen() const { return m.isSeen; }
    bool isFlagged() const { return m.isFlagged; }
    const QList<MailAttachmentItem> &attachments() const { return m.attachments; }
    const QList<MailAttachmentItem> &inlineResources() const { return m.inlineResources; }
    const std::optional<bool> &cachedHasAttachments() const { return m.cachedHasAttachments; }
    const std::optional<QString> &cachedBodyText() const { return m.cachedBodyText; }
    const std::optional<QString> &cachedBodyHtml() const { return m.cachedBodyHtml; }
    const Fields &fields() const { return m; }

    // Only the read and flag state may change; everything else, the cached fields included, is kept.
    MailMessageItem copyWith(std::optional<bool> isSeen = std::nullopt,
                             std::optional<bool> isFlagged = std::nullopt) const;

    // The HTML body with inline images (cid: references) replaced by data URIs; absent when there is none.
    std::optional<QString> bodyHtml() const;
    bool hasHtmlBody() const { return bodyHtml().has_value(); }
    // The plain body: the text part, else the HTML reduced to text, else a "no text content" notice.
    QString bodyText() const;
    QString toRecipients() const;
    QString ccRecipients() const;
    QString bccRecipients() const;
    bool hasAttachments() const;

    // The two texts bodyText gives for a message without any text; the cache treats them as "no body".
    static QString noTextContentEnglish();
    static QString noTextContentAlbanian();

    std::optional<QString> _decodeHtml() const;
    std::optional<QString> _decodePlain() const;
    static QString _htmlToText(const QString &html);

    bool operator==(const MailMessageItem &other) const;

private:
    Fields m;
};
