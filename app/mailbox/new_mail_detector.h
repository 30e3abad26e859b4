#pragma once

#include "foundation/storage/stored_mail_notification.h"
#include "mail/protocol/records/mail_message_item.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// New-mail detection against the per-account baseline of notification keys.
class NewMailDetector {
public:
    // The notification keys of the messages.
    static QSet<QString> keysOf(const QString &address, const QList<MailMessageItem> &messages);
    // The unseen messages whose key is not in `previous`, newest first, as notifications. None when the
    // baseline is not seeded yet or the account had no previous set.
    static QList<StoredMailNotification> collect(const QString &address,
                                                 const QList<MailMessageItem> &messages,
                                                 const std::optional<QSet<QString>> &previous, bool seeded,
                                                 const QDateTime &now);
    // New entries first, then the old ones not among them, at most 200.
    static QList<StoredMailNotification> mergeHistory(const QList<StoredMailNotification> &fresh,
                                                      const QList<StoredMailNotification> &old);
    static constexpr int historyLimit = 200;
};
