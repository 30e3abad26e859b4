/*
 * Turns a parsed MimeMessage into the record used by the list and the reader. It derives a sender
 * label from the first From mailbox, a placeholder for a blank subject, and a preview taken from
 * the plain text or, failing that, the HTML. It also builds two lists of parts that are classified
 * separately, so one part can appear in both. fromRaw and fromEnvelope only choose how the
 * MimeMessage is obtained before toItem runs.
 */
#include "mail/protocol/message/mail_item_builder.h"

#include "foundation/localization.h"
#include "mail/protocol/message/mime_message_parser.h"
#include "mail/protocol/text/html_text.h"
#include "mail/protocol/text/safe_text.h"

#include <QRegularExpression>

MailMessageItem MailItemBuilder::toItem(const MimeMessage &message)
{
    MailMessageItem::Fields fields;
    fields.message = message;
    fields.senderEmail =
        message.from.isEmpty() ? QString() : SafeText::wellFormed(message.from.first().email);
    fields.sender = _senderLabel(message, fields.senderEmail);
    fields.subject = SafeText::wellFormed(message.subject.trimmed());
    // A subject that is blank after trimming gets a fixed placeholder text.
    if (fields.subject.isEmpty())
        fields.subject = QStringLiteral("(Pa subjekt)");
    fields.preview = _preview(message);
    fields.receivedAt = message.date;
    fields.isSeen = message.isSeen();
    fields.isFlagged = message.isFlagged();
    fields.attachments = _extractAttachments(message);
    fields.inlineResources = _extractInlineResources(message);
    return MailMessageItem(std::move(fields));
}

MailMessageItem MailItemBuilder::fromRaw(const QByteArray &raw, const MailFetchInfo &fetch)
{
    return toItem(MimeMessageParser::parse(raw, fetch));
}

MailMessageItem MailItemBuilder::fromEnvelope(const MailEnvelope &envelope)
{
    return toItem(MimeMessageParser::fromEnvelope(envelope));
}

QString MailItemBuilder::_senderLabel(const MimeMessage &message, const QString &senderEmail)
{
    static const QRegularExpression namePattern(QStringLiteral("^\"?([^\"<]+)\"?\\s*<"));
    // Without a From mailbox senderEmail is empty too, so the result is the unknown-sender label.
    const QString text = message.from.isEmpty() ? senderEmail : message.from.first().toString();
    if (text.trimmed().isEmpty())
        return AppText::tr(QStringLiteral("Unknown sender"), QStringLiteral("Dërgues i panjohur"));
    const QRegularExpressionMatch match = namePattern.match(text);
    if (match.hasMatch()) {
        const QString name = match.captured(1).trimmed();
        if (!name.isEmpty())
            return name;
    }
    // Without a usable name the label falls back to the email address, and then to the full
    // address text.
    if (!senderEmail.isEmpty())
        return senderEmail;
    return text;
}

QString MailItemBuilder::_preview(const MimeMessage &message)
{
    // Plain text is preferred; the HTML body is used only when the plain text is missing or blank.
    QString text = message.firstText(QStringLiteral("text/plain")).value_or(QString());
    if (text.trimmed().isEmpty())
        text = HtmlText::toPlain(message.firstText(QStringLiteral("text/html")).value_or(QString()));
    // toPlain runs on whichever text was chosen, and the result is made well-formed and then
    // shortened by SafeText::cut.
    return SafeText::cut(SafeText::wellFormed(HtmlText::toPlain(text)));
}

QString MailItemBuilder::_contentId(const QString &header)
{
    QString id = header.trimmed();
    if (id.startsWith(QLatin1Char('<')))
        id.remove(0, 1);
    if (id.endsWith(QLatin1Char('>')))
        id.chop(1);
    return id;
}

QList<MailAttachmentItem> MailItemBuilder::_extractAttachments(const MimeMessage &message)
{
    QList<MailAttachmentItem> out;
    for (const MimePart &part : message.parts) {
        const QString contentId = _contentId(part.contentId);
        const QString name = part.fileName.trimmed();
        // A part is taken when its disposition says attachment, or when it has a file name but no
        // Content-ID. A named image with a Content-ID and no attachment disposition is therefore
        // left to the inline list only.
        const bool take = part.isAttachmentDisposition() || (!name.isEmpty() && contentId.isEmpty());
        if (!take)
            continue;
        MailAttachmentItem item;
        // Parts without a name still get a file name to save under.
        item.fileName = name.isEmpty() ? QStringLiteral("attachment") : name;
        item.mimeType = part.mediaType;
        item.size = part.data.size();
        item.data = part.data;
        // The Content-ID is kept, so an attachment-disposition image that has one also appears
        // among the inline resources.
        if (!contentId.isEmpty())
            item.contentId = contentId;
        out << item;
    }
    return out;
}

QList<MailAttachmentItem> MailItemBuilder::_extractInlineResources(const MimeMessage &message)
{
    QList<MailAttachmentItem> out;
    for (const MimePart &part : message.parts) {
        const QString contentId = _contentId(part.contentId);
        // Only image parts with a Content-ID qualify, whatever their disposition. Other media
        // types with a Content-ID but no name end up in neither list.
        if (contentId.isEmpty() || !part.mediaType.startsWith(QLatin1String("image/")))
            continue;
        const QString name = part.fileName.trimmed();
        MailAttachmentItem item;
        item.fileName = name.isEmpty() ? QStringLiteral("inline-") + contentId : name;
        item.mimeType = part.mediaType;
        item.size = part.data.size();
        item.data = part.data;
        item.contentId = contentId;
        out << item;
    }
    return out;
}
