/*
 * Derives the shared keys of attachment actions: a busy key from name, type and size, a cache
 * identity per message, and a PDF preview id that extends the busy key with the byte count.
 */
#include "mailbox/reading/attachment_action.h"

namespace AttachmentAction {

QString _attachmentActionKey(const MailAttachmentItem &attachment)
{
    const QChar nul(u'\0');
    return attachment.fileName + nul + attachment.mimeType + nul + QString::number(attachment.size);
}

AttachmentCacheIdentity _attachmentIdentity(const QString &accountEmail, const QString &folderPath,
                                            const MimeMessage &message)
{
    // The id falls back to sequenceId, then to 0, when uid is unset.
    return AttachmentCacheIdentity{accountEmail, folderPath,
                                   message.uid.value_or(message.sequenceId.value_or(0))};
}

QString noMessageText()
{
    return QStringLiteral("Nuk u gjet mesazhi i attachment-it.");
}

QString pdfDocumentId(const MailAttachmentItem &attachment, qint64 byteCount)
{
    return QStringLiteral("attachment-") + _attachmentActionKey(attachment) + QStringLiteral("-") +
           QString::number(byteCount);
}

} // namespace AttachmentAction
