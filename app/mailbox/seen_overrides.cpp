/*
 * Keeps recent local read/unread changes, keyed by normalised address and UID, and lays them over
 * freshly fetched message lists. remember records a change and its time, and apply first prunes
 * expired entries, then rewrites the messages it finds.
 */
#include "mailbox/seen_overrides.h"

QString SeenOverrides::seenKey(const QString &address, qint64 uid)
{
    // Trimming and lower-casing make addresses that differ only in case or surrounding spaces
    // share their entries.
    return address.trimmed().toLower() + QLatin1Char('|') + QString::number(uid);
}

void SeenOverrides::remember(const QString &address, const MailMessageItem &message, bool seen,
                             const QDateTime &now)
{
    const std::optional<qint64> uid = message.message().uid;
    if (!uid)
        return;
    // A later change to the same message replaces the earlier entry and its time.
    m_entries.insert(seenKey(address, *uid), Entry{now, seen});
}

QList<MailMessageItem> SeenOverrides::apply(const QString &address, QList<MailMessageItem> messages,
                                            const QDateTime &now)
{
    if (m_entries.isEmpty())
        return messages;
    // An entry exactly lifetime old is kept, and only older entries are erased. Entries are pruned
    // only here.
    const QDateTime oldest = now.addSecs(-lifetime.count());
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->at < oldest)
            it = m_entries.erase(it);
        else
            ++it;
    }
    if (m_entries.isEmpty())
        return messages;
    for (MailMessageItem &message : messages) {
        const std::optional<qint64> uid = message.message().uid;
        if (!uid)
            continue;
        const auto it = m_entries.constFind(seenKey(address, *uid));
        // Only a flag that differs produces a copy; other messages are left untouched.
        if (it != m_entries.constEnd() && it->seen != message.isSeen())
            message = message.copyWith(it->seen);
    }
    return messages;
}
