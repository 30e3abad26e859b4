#include "mail_fixtures.h"

namespace MailFixtures {

MailMessageItem message(const MessageFields &shape)
{
    MailMessageItem::Fields fields;
    fields.message.uid = shape.uid;
    fields.message.sequenceId = shape.sequenceId;
    fields.message.subject = shape.subject;
    fields.message.date = shape.receivedAt;
    fields.subject = shape.subject;
    fields.sender = QStringLiteral("Sender");
    fields.senderEmail = shape.senderEmail;
    fields.receivedAt = shape.receivedAt;
    fields.isSeen = shape.seen;
    fields.isFlagged = shape.flagged;
    fields.cachedBodyText = shape.cachedBodyText;
    fields.cachedBodyHtml = shape.cachedBodyHtml;
    fields.cachedHasAttachments = shape.cachedHasAttachments;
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
