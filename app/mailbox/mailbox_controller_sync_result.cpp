// One account's background refresh reaching the mailbox screen.
#include "foundation/log.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/new_mail_detector.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"

QList<MailMessageItem> MailboxController::_withoutBlockedSenders(const StoredAccount &account,
                                                                 const MailFolderItem &inbox,
                                                                 const QList<MailMessageItem> &messages)
{
    if (m_blockedSenders.isEmpty())
        return messages;
    QList<MailMessageItem> kept;
    for (const MailMessageItem &message : messages) {
        if (m_blockedSenders.contains(message.senderEmail().trimmed().toLower()))
            UncaughtErrors::runDetached(_moveToJunk(account, inbox, message));
        else
            kept.append(message);
    }
    return kept;
}

QCoro::Task<void> MailboxController::_moveToJunk(StoredAccount account, MailFolderItem inbox,
                                                 MailMessageItem message)
{
    try {
        const MailboxFlag junk = MailboxFlag::junk;
        const MimeMessage mime = message.message();
        co_await m_imap.moveToFlag(account, inbox, mime, junk);
    } catch (...) {
        logLine("vontari.block",
                QStringLiteral("move to spam failed: ") + errorTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::_saveNotifications(QList<StoredMailNotification> notifications)
{
    try {
        co_await m_session.saveMailNotifications(notifications);
    } catch (...) {
        logLine("vontari.notifications", errorTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::applyBackgroundSyncResult(BackgroundSyncResult result)
{
    if (m_disposed)
        co_return;
    const StoredAccount &account = result.account;
    const QString address = account.identity();
    QList<MailMessageItem> messages = _withoutBlockedSenders(account, result.inbox, result.messages);
    messages = _applySeenOverrides(account.email, messages);

    QStringList seenKeys;
    for (const MailMessageItem &message : std::as_const(messages)) {
        if (message.isSeen() && message.message().uid)
            seenKeys << MailboxKeys::notificationKey(address, message);
    }
    seenKeys.removeDuplicates();
    if (!seenKeys.isEmpty())
        _dismissNotificationsFor(seenKeys);

    const std::optional<QSet<QString>> previous =
        m_notificationBaseline.contains(address)
            ? std::optional<QSet<QString>>(m_notificationBaseline.value(address))
            : std::nullopt;
    const QList<StoredMailNotification> fresh =
        NewMailDetector::collect(account.email, messages, previous, m_baselineSeeded, now());
    m_notificationBaseline.insert(address, NewMailDetector::keysOf(account.email, messages));
    _showSystemNotifications(fresh);

    m_foldersByAccount.insert(address, result.folders);
    // The result is the inbox's first page: older pages the user has loaded stay.
    messages = MailboxLists::refreshedInbox(m_inboxMessagesByAccount.value(address), messages, pageSize);
    m_inboxMessagesByAccount.insert(address, messages);
    emit foldersChanged();

    if (!fresh.isEmpty()) {
        m_mailNotifications = NewMailDetector::mergeHistory(fresh, m_mailNotifications);
        emit preferencesChanged();
        UncaughtErrors::runDetached(_saveNotifications(m_mailNotifications));
    }

    _refreshAccountUnreadFromFolders(account.email, result.folders);

    const QString inboxPath = result.inbox.path().isEmpty() ? QStringLiteral("INBOX") : result.inbox.path();
    const QString key = MailboxKeys::mailboxKey(account.email, inboxPath);
    m_hasMoreByMailbox.insert(key, messages.size() > pageSize - 1);
    if (!m_nextPageByMailbox.contains(key))
        m_nextPageByMailbox.insert(key, 2);

    if (m_view == MailboxView::allInboxes) {
        m_visibleItems = _mergedInboxItems();
        m_errorText.reset();
        emit visibleItemsChanged();
        emit stateChanged();
    } else if (m_view == MailboxView::accountInbox && m_selectedAccount &&
               m_selectedAccount->identity() == address && !m_selectedFolder) {
        m_visibleItems =
            MailboxLists::sortedNewestFirst(MailboxLists::itemsFor(account.email, inboxPath, messages));
        if (m_openItem) {
            const QString openKey = m_openItem->uniqueKey();
            for (const UnifiedMailItem &item : std::as_const(m_visibleItems)) {
                if (item.uniqueKey() == openKey) {
                    const MailMessageItem updated =
                        m_openItem->message().copyWith(item.message().isSeen(), item.message().isFlagged());
                    m_openItem = m_openItem->withMessage(updated);
                    emit openItemChanged();
                    break;
                }
            }
        }
        m_errorText.reset();
        emit visibleItemsChanged();
        emit stateChanged();
    }
}
