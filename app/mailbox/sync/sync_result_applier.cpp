#include "mailbox/sync/sync_result_applier.h"

#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/marks/local_marks.h"
#include "mailbox/new_mail_detector.h"
#include "mailbox/sync/unread_counts.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox/views/mailbox_views.h"

SyncResultApplier::SyncResultApplier(AccountMailboxes &mailboxes, UnreadCounts &counts, LocalMarks &marks,
                                     MailboxViews &views, MoveToJunk moveToJunk, SaveHistory saveHistory,
                                     Clock clock)
    : m_mailboxes(mailboxes), m_counts(counts), m_marks(marks), m_views(views),
      m_moveToJunk(std::move(moveToJunk)), m_saveHistory(std::move(saveHistory)), m_clock(std::move(clock))
{}

QDateTime SyncResultApplier::_now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

SyncResultApplier::Applied SyncResultApplier::apply(const BackgroundSyncResult &result)
{
    const StoredAccount &account = result.account;
    const QString address = account.identity();
    QList<MailMessageItem> messages = _withoutBlockedSenders(result);
    messages = m_marks.applySeen(account.email, messages);

    Applied applied;
    for (const MailMessageItem &message : std::as_const(messages)) {
        if (message.isSeen() && message.message().uid)
            applied.seenKeys << MailboxKeys::notificationKey(address, message);
    }
    applied.seenKeys.removeDuplicates();

    const std::optional<QSet<QString>> previous =
        m_baseline.contains(address) ? std::optional<QSet<QString>>(m_baseline.value(address)) : std::nullopt;
    const QList<StoredMailNotification> fresh =
        NewMailDetector::collect(account.email, messages, previous, m_baselineSeeded, _now());
    m_baseline.insert(address, NewMailDetector::keysOf(account.email, messages));
    applied.newMail = fresh;

    m_mailboxes.setFolders(account.email, result.folders);
    // The result is the inbox's first page: older pages the user has loaded stay.
    messages = MailboxLists::refreshedInbox(m_mailboxes.inboxMessages(account.email), messages,
                                            AccountMailboxes::pageSize);
    m_mailboxes.setInboxMessages(account.email, messages);

    if (!fresh.isEmpty()) {
        m_history = NewMailDetector::mergeHistory(fresh, m_history);
        if (m_saveHistory)
            UncaughtErrors::runDetached(_saveHistory(m_saveHistory, m_history));
    }

    m_counts.refreshFromFolders(account.email, result.folders);

    const QString inboxPath = result.inbox.path().isEmpty() ? QStringLiteral("INBOX") : result.inbox.path();
    const QString key = MailboxKeys::mailboxKey(account.email, inboxPath);
    m_mailboxes.setHasMore(key, messages.size() > AccountMailboxes::pageSize - 1);
    if (!m_mailboxes.knowsPaging(key))
        m_mailboxes.pageLoaded(key, 1, m_mailboxes.hasMore(key));

    m_views.inboxRefreshed(account, inboxPath, messages);
    return applied;
}

QList<MailMessageItem> SyncResultApplier::_withoutBlockedSenders(const BackgroundSyncResult &result)
{
    if (m_blocked.isEmpty())
        return result.messages;
    QList<MailMessageItem> kept;
    for (const MailMessageItem &message : result.messages) {
        if (!m_blocked.contains(message.senderEmail().trimmed().toLower()))
            kept.append(message);
        else if (m_moveToJunk)
            UncaughtErrors::runDetached(_moveToJunk(m_moveToJunk, result.account, result.inbox, message));
    }
    return kept;
}

QCoro::Task<void> SyncResultApplier::_moveToJunk(MoveToJunk move, StoredAccount account, MailFolderItem inbox,
                                                 MailMessageItem message)
{
    try {
        co_await move(account, inbox, message);
    } catch (...) {
        logLine("vontari.block",
                QStringLiteral("move to spam failed: ") + errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> SyncResultApplier::_saveHistory(SaveHistory save, QList<StoredMailNotification> history)
{
    try {
        co_await save(history);
    } catch (...) {
        logLine("vontari.notifications", errorLogTextOf(std::current_exception()));
    }
}

void SyncResultApplier::seedBaseline(const QList<StoredAccount> &accounts)
{
    m_baseline.clear();
    for (const StoredAccount &account : accounts)
        m_baseline.insert(account.identity(),
                          NewMailDetector::keysOf(account.email, m_mailboxes.inboxMessages(account.email)));
    m_baselineSeeded = true;
}

void SyncResultApplier::forget(const QString &address)
{
    m_baseline.remove(StoredAccount::identityOf(address));
}
