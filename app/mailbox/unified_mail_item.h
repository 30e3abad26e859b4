#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One message placed in a list of the mailbox screen: which account and folder it belongs to and the time
// it sorts by. Immutable; uniqueKey() identifies the row across accounts (selection, pins, snoozes).
class UnifiedMailItem {
public:
    UnifiedMailItem() = default;
    // sortTime absent: the message's receivedAt, or the epoch when it has none.
    UnifiedMailItem(QString accountEmail, QString folderPath, MailMessageItem message,
                    std::optional<QDateTime> sortTime = std::nullopt);

    // The item of a message opened from a notification or push: an undated message sorts at `now`.
    static UnifiedMailItem forOpening(QString accountEmail, QString folderPath, MailMessageItem message,
                                      QDateTime now);

    // The account address as stored (display, account lookup ignoring case).
    const QString &accountEmail() const { return m_accountEmail; }
    // The account address trimmed and in lower case.
    const QString &accountKey() const { return m_accountKey; }
    // Server path of the folder holding the message ("INBOX" when the inbox was not known yet).
    const QString &folderPath() const { return m_folderPath; }
    const MailMessageItem &message() const { return m_message; }
    const QDateTime &sortTime() const { return m_sortTime; }

    // accountKey "::" folderPath "::" UID (or the sequence number when there is no UID).
    QString uniqueKey() const;

    // The same placement with another message (flag change, full download); the key stays.
    UnifiedMailItem withMessage(MailMessageItem message) const;

    // The time an undated message sorts at: 1970-01-01T00:00:00Z.
    static QDateTime epoch();

    bool operator==(const UnifiedMailItem &) const = default;

private:
    QString m_accountEmail;
    QString m_accountKey;
    QString m_folderPath;
    MailMessageItem m_message;
    QDateTime m_sortTime;
};
