#pragma once

#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/seen_overrides.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

// The marks a user puts on messages that live only on this device: pinned keys, snoozes (unique key to wake
// time) and read/unread changes the server may not have seen yet (seen overrides). Keys are those of
// UnifiedMailItem. Lives on the UI thread; knows nothing of views or servers.
class LocalMarks {
public:
    using Clock = std::function<QDateTime()>;
    // Stores the snoozes that remain (the session store's saveSnoozedMessages).
    using SaveSnoozes = std::function<QCoro::Task<void>(QMap<QString, QDateTime>)>;

    // An empty clock means QDateTime::currentDateTime; an empty saveSnoozes stores nothing.
    explicit LocalMarks(SaveSnoozes saveSnoozes = {}, Clock clock = {});

    QDateTime now() const;

    const QSet<QString> &pinnedKeys() const { return m_pinned; }
    void setPinnedKeys(QSet<QString> keys) { m_pinned = std::move(keys); }
    bool isPinned(const QString &key) const { return m_pinned.contains(key); }

    const QMap<QString, QDateTime> &snoozedUntil() const { return m_snoozed; }
    void setSnoozedUntil(QMap<QString, QDateTime> snoozed) { m_snoozed = std::move(snoozed); }
    // Drops the snoozes whose wake time is not after now and, when any went, stores the rest (a failure is
    // logged). True when any went. Touches nothing after its await: the caller checks its own lifetime.
    QCoro::Task<bool> releaseExpiredSnoozes();

    // Remembers a read/unread change of a message with a UID (others are ignored) for
    // SeenOverrides::lifetime.
    void rememberSeen(const QString &address, const MailMessageItem &message, bool seen);
    // The messages with the remembered changes that are still young enough applied.
    QList<MailMessageItem> applySeen(const QString &address, QList<MailMessageItem> messages);
    int seenOverrideCount() const { return m_seen.size(); }

private:
    SaveSnoozes m_saveSnoozes;
    Clock m_clock;
    QSet<QString> m_pinned;
    QMap<QString, QDateTime> m_snoozed;
    SeenOverrides m_seen;
};
