#pragma once

#include "mail/protocol/records/mail_attachment_item.h"
#include "mail/protocol/records/mime_message.h"
#include "mail/store/attachments/attachment_cache_identity.h"

#include <QString>

// Keys of the reading pane's attachment actions.
namespace AttachmentAction {

// fileName + NUL + mimeType + NUL + size (decimal): marks an attachment busy while an action runs.
QString _attachmentActionKey(const MailAttachmentItem &attachment);
// The cache identity of an open message: account, folder and the UID, else the sequence number, else 0.
AttachmentCacheIdentity _attachmentIdentity(const QString &accountEmail, const QString &folderPath,
                                            const MimeMessage &message);
// "Nuk u gjet mesazhi i attachment-it." (both languages): an action without an open message.
QString noMessageText();
// The document identity of a PDF preview: "attachment-" + action key + "-" + byte count.
QString pdfDocumentId(const MailAttachmentItem &attachment, qint64 byteCount);

} // namespace AttachmentAction
