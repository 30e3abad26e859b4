#include "mail_fixtures.h"

namespace MailFixtures {

MailMessageItem message(const MessageFields &fields)
{
    MailMessageItem::Fields fields;
    fields.message.uid = fields.uid;
    fields.message.sequenceId = fields.sequenceId;
    fields.message.subject = fields.subject;
    fields.message.date = fields.receivedAt;
    fields.subject = fields.subject;
    fields.sender = QStringLiteral("Sender");
    fields.senderEmail = fields.senderEmail;
    fields.receivedAt = fields.receivedAt;
    fields.isSeen = fields.seen;
    fields.isFlagged = fields.flagged;
    fields.cachedBodyText = fields.cachedBodyText;
    fields.cachedBodyHtml = fields.cachedBodyHtml;
    fields.cachedHasAttachments = fields.cachedHasAttachments;
    return MailMessageItem(fields);
}

MailMessageItem headerOnly(qint64 uid, const QDateTime &receivedAt)
{
    MessageFields fields;
    fields.uid = uid;
    fields.receivedAt = receivedAt;
    return message(fields);
}

QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC).addSecs(minutes * 60);
}

} // namespace MailFixtures
