#include "mailbox/new_mail_detector.h"

#include "foundation/localization.h"
#include "mailbox/mailbox_keys.h"

#include <algorithm>

QSet<QString> NewMailDetector::keysOf(const QString &address, const QList<MailMessageItem> &messages)
{
    QSet<QString> keys;
    for (const MailMessageItem &message : messages)
        keys.insert(MailboxKeys::notificationKey(address, message));
    return keys;
}

QList<StoredMailNotification> NewMailDetector::collect(const QString &address,
                                                       const QList<MailMessageItem> &messages,
                                                       const std::optional<QSet<QString>> &previous,
                                                       bool seeded, const QDateTime &now)
{
    if (!seeded || !previous)
        return {};
    QList<MailMessageItem> fresh;
    for (const MailMessageItem &message : messages) {
        if (!message.isSeen() && !previous->contains(MailboxKeys::notificationKey(address, message)))
            fresh.append(message);
    }
    const auto millis = [](const MailMessageItem &m) {
        return m.receivedAt() && m.receivedAt()->isValid() ? m.receivedAt()->toMSecsSinceEpoch() : qint64(0);
    };
    std::stable_sort(fresh.begin(), fresh.end(), [&](const MailMessageItem &a, const MailMessageItem &b) {
        return millis(a) > millis(b);
    });
    const QString micros = QString::number(now.toMSecsSinceEpoch() * 1000);
    QList<StoredMailNotification> notifications;
    for (const MailMessageItem &message : fresh) {
        const QString key = MailboxKeys::notificationKey(address, message);
        StoredMailNotification entry;
        entry.id = micros + QStringLiteral("::") + key;
        entry.accountEmail = address;
        entry.sender = message.sender();
        entry.subject = message.subject().isEmpty()
                            ? AppText::tr(QStringLiteral("(No subject)"), QStringLiteral("(Pa subjekt)"))
                            : message.subject();
        entry.preview = message.preview();
        entry.receivedAt =
            message.receivedAt() && message.receivedAt()->isValid() ? *message.receivedAt() : now;
        entry.messageKey = key;
        entry.isRead = false;
        notifications.append(entry);
    }
    return notifications;
}

QList<StoredMailNotification> NewMailDetector::mergeHistory(const QList<StoredMailNotification> &fresh,
                                                            const QList<StoredMailNotification> &old)
{
    QSet<QString> freshKeys;
    for (const StoredMailNotification &entry : fresh)
        freshKeys.insert(entry.messageKey);
    QList<StoredMailNotification> merged = fresh;
    for (const StoredMailNotification &entry : old) {
        if (!freshKeys.contains(entry.messageKey))
            merged.append(entry);
    }
    if (merged.size() > historyLimit)
        merged.resize(historyLimit);
    return merged;
}
