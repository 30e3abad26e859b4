#include "mailbox/mailbox_keys.h"

QString MailboxKeys::mailboxKey(const QString &address, const QString &folderPath)
{
    return address.trimmed().toLower() + QStringLiteral("::") + folderPath.toLower();
}

QString MailboxKeys::notificationKey(const QString &address, const MailMessageItem &message)
{
    const QString account = address.trimmed().toLower();
    const MimeMessage &mime = message.message();
    if (mime.uid || mime.sequenceId) {
        const qint64 number = mime.uid ? *mime.uid : *mime.sequenceId;
        return account + QStringLiteral("::inbox::") + QString::number(number);
    }
    const qint64 millis = message.receivedAt() && message.receivedAt()->isValid()
                              ? message.receivedAt()->toMSecsSinceEpoch()
                              : 0;
    return account + QStringLiteral("::") + message.senderEmail().toLower() + QStringLiteral("::") +
           message.subject() + QStringLiteral("::") + QString::number(millis);
}
