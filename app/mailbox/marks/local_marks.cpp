#include "mailbox/marks/local_marks.h"

#include "foundation/log.h"
#include "mailbox/error_text.h"

LocalMarks::LocalMarks(SaveSnoozes saveSnoozes, Clock clock)
    : m_saveSnoozes(std::move(saveSnoozes)), m_clock(std::move(clock))
{}

QDateTime LocalMarks::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QCoro::Task<bool> LocalMarks::releaseExpiredSnoozes()
{
    const QDateTime current = now();
    bool removed = false;
    for (auto it = m_snoozed.begin(); it != m_snoozed.end();) {
        if (*it <= current) {
            it = m_snoozed.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed || !m_saveSnoozes)
        co_return removed;
    // Copies: the marks may be gone when the save answers.
    const SaveSnoozes save = m_saveSnoozes;
    const QMap<QString, QDateTime> remaining = m_snoozed;
    try {
        co_await save(remaining);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("saving snoozes failed: ") + errorLogTextOf(std::current_exception()));
    }
    co_return true;
}

void LocalMarks::rememberSeen(const QString &address, const MailMessageItem &message, bool seen)
{
    m_seen.remember(address, message, seen, now());
}

QList<MailMessageItem> LocalMarks::applySeen(const QString &address, QList<MailMessageItem> messages)
{
    return m_seen.apply(address, std::move(messages), now());
}
