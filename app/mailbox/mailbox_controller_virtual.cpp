// The virtual views (Unread, Flagged, Pinned, Snoozed) and reloading the current view.
#include "foundation/log.h"
#include "foundation/session_store.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/session/mail_session.h"

#include <vector>

QList<UnifiedMailItem> MailboxController::_localVirtualAnswer(MailboxView view,
                                                              const StoredAccount &account) const
{
    QList<MailMessageItem> chosen;
    for (const MailMessageItem &message : m_inboxMessagesByAccount.value(account.identity())) {
        if (view == MailboxView::unread ? !message.isSeen() : message.isFlagged())
            chosen.append(message);
    }
    return _inboxItems(account, chosen);
}

QCoro::Task<void> MailboxController::showUnreadMessages(std::optional<QString> onlyAddress)
{
    std::optional<StoredAccount> only;
    if (onlyAddress) {
        only = _accountFor(*onlyAddress);
        if (!only)
            co_return;
    }
    co_await _showVirtualServerView(MailboxView::unread, only);
}

QCoro::Task<void> MailboxController::_showUnreadMessages(std::optional<StoredAccount> only)
{
    co_await _showVirtualServerView(MailboxView::unread, only);
}

QCoro::Task<void> MailboxController::showStarredMessages()
{
    const std::optional<StoredAccount> all;
    co_await _showVirtualServerView(MailboxView::flagged, all);
}

QCoro::Task<void> MailboxController::_showVirtualServerView(MailboxView view,
                                                            std::optional<StoredAccount> only)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    const LoadTicket ticket = _beginViewSwitch();
    const int generation = ticket.generation;
    QList<StoredAccount> accounts;
    if (only)
        accounts << *only;
    else
        accounts = m_accounts;

    QList<QList<UnifiedMailItem>> localAnswers;
    QList<UnifiedMailItem> local;
    for (const StoredAccount &account : accounts) {
        localAnswers << _localVirtualAnswer(view, account);
        local += localAnswers.last();
    }
    m_selectedAccount.reset();
    m_selectedFolder.reset();
    // Before the view is set: the view key it compares with the previous one includes the account.
    m_unreadViewAccount =
        view == MailboxView::unread && only ? std::optional<QString>(only->email) : std::nullopt;
    _setView(view, ticket);
    m_visibleItems = MailboxLists::sortedNewestFirst(local);
    m_loading = local.isEmpty();
    m_loadingOlder = false;
    m_hasMore = false;
    m_errorText.reset();
    emit visibleItemsChanged();
    emit stateChanged();
    _scrollToTop();
    const std::optional<QString> unreadAccount = m_unreadViewAccount;

    std::vector<QCoro::Task<AccountAnswer>> loads;
    for (qsizetype i = 0; i < accounts.size(); ++i)
        loads.push_back(_virtualAnswer(view, accounts.at(i), localAnswers.at(i)));
    GatheredAnswers gathered = co_await _gatherAnswers(std::move(loads));
    if (!*alive)
        co_return;
    const QList<UnifiedMailItem> &items = gathered.items;
    const QStringList &errors = gathered.errors;
    if (!_isCurrent(generation) || m_view != view || m_unreadViewAccount != unreadAccount)
        co_return;
    m_visibleItems = MailboxLists::sortedNewestFirst(items);
    m_loading = false;
    if (m_visibleItems.isEmpty() && !errors.isEmpty())
        m_errorText = errors.join(QLatin1Char('\n'));
    else
        m_errorText.reset();
    emit visibleItemsChanged();
    emit stateChanged();
}

QCoro::Task<MailboxController::AccountAnswer>
MailboxController::_virtualAnswer(MailboxView view, StoredAccount account, QList<UnifiedMailItem> localAnswer)
{
    auto alive = m_alive;
    AccountAnswer answer;
    const std::optional<MailFolderItem> inbox = inboxFolder(account.email);
    if (!inbox)
        co_return answer;
    QList<MailMessageItem> messages;
    std::exception_ptr failure;
    try {
        if (view == MailboxView::unread)
            messages = co_await m_imap.loadUnreadMessages(account, *inbox);
        else
            messages = co_await m_imap.loadFlaggedMessages(account, *inbox);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return answer;
    if (failure) {
        answer.error = account.email + QStringLiteral(": ") + errorTextOf(failure);
        answer.items = localAnswer;
        co_return answer;
    }
    answer.items = MailboxLists::itemsFor(account.email, inbox->path(), messages);
    co_return answer;
}

QCoro::Task<void> MailboxController::showPinnedMessages()
{
    if (m_disposed)
        co_return;
    _showLocalView(MailboxView::pinned,
                   [this] { return MailboxLists::pinnedItems(_allInboxItems(), m_pinnedKeys); });
}

QCoro::Task<void> MailboxController::showSnoozedMessages()
{
    if (m_disposed)
        co_return;
    _showLocalView(MailboxView::snoozed,
                   [this] { return MailboxLists::snoozedItems(_allInboxItems(), m_snoozedUntil, now()); });
}

void MailboxController::_showLocalView(MailboxView view, const std::function<QList<UnifiedMailItem>()> &items)
{
    const LoadTicket ticket = _beginViewSwitch();
    m_selectedAccount.reset();
    m_selectedFolder.reset();
    _setView(view, ticket);
    m_visibleItems = items();
    m_loading = false;
    m_loadingOlder = false;
    m_hasMore = false;
    m_errorText.reset();
    emit visibleItemsChanged();
    emit stateChanged();
    _scrollToTop();
}

QCoro::Task<void> MailboxController::refresh()
{
    if (m_refreshing || m_disposed)
        co_return;
    auto alive = m_alive;
    m_refreshing = true;
    emit stateChanged();
    try {
        co_await _refreshBody();
    } catch (...) {
        if (*alive)
            logLine("vontari.mailbox",
                    QStringLiteral("refresh failed: ") + errorTextOf(std::current_exception()));
    }
    if (!*alive)
        co_return;
    m_refreshing = false;
    emit stateChanged();
}

QCoro::Task<void> MailboxController::_refreshBody()
{
    if (m_disposed)
        co_return;
    const QList<StoredAccount> accounts = m_mail.accounts();
    if (!accounts.isEmpty()) {
        m_accounts = accounts;
        if (m_view == MailboxView::accountInbox || m_view == MailboxView::folder) {
            const std::optional<StoredAccount> kept =
                m_selectedAccount ? _accountFor(m_selectedAccount->email) : std::nullopt;
            m_selectedAccount = kept ? kept : std::optional<StoredAccount>(m_accounts.first());
        }
        emit accountsChanged();
    }
    switch (m_view) {
    case MailboxView::flagged:
        co_await showStarredMessages();
        co_return;
    case MailboxView::pinned:
        co_await showPinnedMessages();
        co_return;
    case MailboxView::snoozed:
        co_await showSnoozedMessages();
        co_return;
    case MailboxView::allInboxes:
        co_await loadAllInboxes();
        co_return;
    case MailboxView::unread: {
        const std::optional<StoredAccount> only =
            m_unreadViewAccount ? _accountFor(*m_unreadViewAccount) : std::nullopt;
        co_await _showUnreadMessages(only);
        co_return;
    }
    case MailboxView::accountInbox:
    case MailboxView::folder:
        break;
    }
    if (!m_selectedAccount)
        co_return;
    const StoredAccount account = *m_selectedAccount;
    if (m_view == MailboxView::accountInbox || !m_selectedFolder) {
        m_inboxMessagesByAccount.remove(account.identity());
        co_await _openAccountInbox(account);
    } else {
        const MailFolderItem folder = *m_selectedFolder;
        co_await _openFolder(account, folder);
    }
}
