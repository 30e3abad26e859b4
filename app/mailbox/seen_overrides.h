#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>

// Local read/unread changes that a list fetched before the server saw them must not undo. Keyed by
// address and UID (not the folder); an override counts for 120 seconds after it was made.
class SeenOverrides {
public:
    static constexpr std::chrono::seconds lifetime{120};

    // Lower-case address + "|" + UID.
    static QString seenKey(const QString &address, qint64 uid);

    // Remembers the change of a message with a UID; messages without one are ignored.
    void remember(const QString &address, const MailMessageItem &message, bool seen, const QDateTime &now);
    // Drops overrides made more than 120 s before now, then gives every message with a UID whose override
    // differs a copy with the overriding flag.
    QList<MailMessageItem> apply(const QString &address, QList<MailMessageItem> messages,
                                 const QDateTime &now);
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return m_entries.size(); }

private:
    struct Entry {
        QDateTime at;
        bool seen = false;
    };
    QHash<QString, Entry> m_entries;
};
