/*
 * Builds a unified mail item for the search tests from a few fields, filling the raw message and
 * its display fields from the same values so a search can match either.
 */
#include "search/search_items.h"

#include "mail/protocol/records/mail_message_item.h"

namespace SearchItems {

UnifiedMailItem item(const Fields &fields)
{
    MailMessageItem::Fields m;
    m.message.uid = fields.uid;
    // Each non-empty To or Cc becomes both the raw header and a single address with no display
    // name; empty ones stay unset.
    if (!fields.to.isEmpty()) {
        m.message.toHeader = fields.to;
        m.message.to = {MailAddress{QString(), fields.to}};
    }
    if (!fields.cc.isEmpty()) {
        m.message.ccHeader = fields.cc;
        m.message.cc = {MailAddress{QString(), fields.cc}};
    }
    m.message.subject = fields.subject;
    m.sender = fields.sender;
    m.senderEmail = fields.senderEmail;
    m.subject = fields.subject;
    m.preview = fields.preview;
    // day picks the day of a fixed month, always at noon UTC, so a larger day means a newer
    // message.
    m.receivedAt = QDateTime(QDate(2026, 12, fields.day), QTime(12, 0), Qt::UTC);
    m.isSeen = fields.seen;
    m.isFlagged = fields.flagged;
    // An attachment is added only when it has a name; its type is always PDF, with the size given.
    if (!fields.attachmentName.isEmpty()) {
        MailAttachmentItem attachment;
        attachment.fileName = fields.attachmentName;
        attachment.mimeType = QStringLiteral("application/pdf");
        attachment.size = fields.attachmentSize;
        m.attachments = {attachment};
    }
    // The body is cached only when non-empty, so otherwise cachedBodyText stays unset.
    if (!fields.body.isEmpty())
        m.cachedBodyText = fields.body;
    return UnifiedMailItem(fields.account, fields.folder, MailMessageItem(std::move(m)));
}

} // namespace SearchItems
