// The views of the mailbox list: All Inboxes, one account's inbox, a folder and the virtual views; each
// opens from memory or the cache first, then from the server, and drops results of a view already left.
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/session_store.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/repository/mail_repository.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/session/mail_session.h"
#include "mailbox/unified_inbox_merger.h"

#include <vector>

namespace {

const QString unifiedInboxKey = QStringLiteral("unified::inbox");

} // namespace

MailboxController::LoadTicket MailboxController::_beginViewSwitch()
{
    const QString previous = viewKey();
    // A view still waiting for its rows keeps the offset it had; the list has not shown it yet.
    if (!m_restoreOffset)
        m_scrollOffsetByView.insert(previous, m_currentOffset);
    ++m_loadGeneration;
    return LoadTicket{m_loadGeneration, previous};
}

void MailboxController::_setView(MailboxView view, const LoadTicket &ticket)
{
    m_view = view;
    if (view != MailboxView::unread)
        m_unreadViewAccount.reset();
    // Where the list goes once the new rows are there (the list reports other offsets until then).
    m_restoreOffset = savedOffset(viewKey());
    if (m_openItem && viewKey() != ticket.previousViewKey) {
        m_openItem.reset();
        emit openItemChanged();
    }
}

void MailboxController::_setVisibleAccountMessages(const StoredAccount &account,
                                                   QList<MailMessageItem> messages, const QString &folderPath)
{
    if (m_disposed)
        return;
    messages = _applySeenOverrides(account.email, std::move(messages));
    m_visibleItems =
        MailboxLists::sortedNewestFirst(MailboxLists::itemsFor(account.email, folderPath, messages));
    m_loading = false;
    m_loadingOlder = false;
    m_hasMore = mailboxHasMore(MailboxKeys::mailboxKey(account.email, folderPath));
    m_errorText.reset();
    _publishVisibleItems(MailboxKeys::mailboxKey(account.email, folderPath));
}

// ---- All Inboxes ---------------------------------------------------------------------------------------

QCoro::Task<void> MailboxController::loadAllInboxes()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    const LoadTicket ticket = _beginViewSwitch();
    const int generation = ticket.generation;
    if (m_accounts.isEmpty()) {
        const QList<StoredAccount> read = m_mail.accounts();
        if (!read.isEmpty()) {
            m_accounts = read;
            if (!m_selectedAccount)
                m_selectedAccount = m_accounts.first();
            emit accountsChanged();
        }
    }
    if (m_accounts.isEmpty()) {
        m_loading = false;
        m_errorText = AppText::tr(QStringLiteral("No email accounts are registered."),
                                  QStringLiteral("Nuk ka llogari email të regjistruara."));
        emit stateChanged();
        co_return;
    }
    m_loading = true;
    m_errorText.reset();
    m_selectedFolder.reset();
    _setView(MailboxView::allInboxes, ticket);
    emit stateChanged();

    const QList<StoredAccount> accounts = m_accounts;
    QList<UnifiedMailItem> cachedItems;
    if (_repository()) {
        std::vector<QCoro::Task<AccountAnswer>> cacheLoads;
        for (const StoredAccount &account : accounts)
            cacheLoads.push_back(_cachedInbox(account));
        GatheredAnswers cached = co_await _gatherAnswers(std::move(cacheLoads));
        if (!*alive)
            co_return;
        cachedItems = cached.items;
        if (!cachedItems.isEmpty() && _isCurrent(generation)) {
            m_visibleItems = UnifiedInboxMerger::merge(cachedItems);
            m_loading = false;
            m_errorText.reset();
            _publishVisibleItems(unifiedInboxKey);
        }
    }
    // The user may have moved on while the cache answered: then the server is not asked.
    if (!*alive || !_isCurrent(generation))
        co_return;

    std::vector<QCoro::Task<AccountAnswer>> networkLoads;
    for (const StoredAccount &account : accounts)
        networkLoads.push_back(_networkInbox(account, generation));
    GatheredAnswers network = co_await _gatherAnswers(std::move(networkLoads));
    if (!*alive)
        co_return;
    const QList<UnifiedMailItem> &networkItems = network.items;
    const QStringList &errors = network.errors;
    if (!_isCurrent(generation))
        co_return;
    const QList<UnifiedMailItem> merged = UnifiedInboxMerger::merge(networkItems);
    if (!merged.isEmpty() || cachedItems.isEmpty())
        m_visibleItems = merged;
    m_loading = false;
    m_loadingOlder = false;
    m_hasMore = _anyInboxHasMore();
    if (m_visibleItems.isEmpty() && !errors.isEmpty())
        m_errorText = errors.join(QLatin1Char('\n'));
    else
        m_errorText.reset();
    _publishVisibleItems(unifiedInboxKey);
}

QCoro::Task<MailboxController::AccountAnswer> MailboxController::_cachedInbox(StoredAccount account)
{
    auto alive = m_alive;
    const std::optional<MailboxLoadResult> cached = co_await _readCachedInbox(account);
    if (!*alive || !cached)
        co_return AccountAnswer{};
    co_return _storeCachedInbox(account, *cached);
}

QCoro::Task<std::optional<MailboxLoadResult>> MailboxController::_readCachedInbox(StoredAccount account)
{
    std::optional<MailboxLoadResult> cached;
    try {
        if (MailRepository *repository = _repository())
            cached = co_await repository->loadCachedInitialMailbox(account);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("cache read failed: ") + errorTextOf(std::current_exception()));
    }
    co_return cached;
}

MailboxController::AccountAnswer MailboxController::_storeCachedInbox(const StoredAccount &account,
                                                                      const MailboxLoadResult &cached)
{
    _storeMailbox(account, cached.folders, cached.messages);
    const QString path = cached.inbox.path().isEmpty() ? QStringLiteral("INBOX") : cached.inbox.path();
    AccountAnswer answer;
    answer.items =
        MailboxLists::itemsFor(account.email, path, m_inboxMessagesByAccount.value(account.identity()));
    return answer;
}

QCoro::Task<MailboxController::GatheredAnswers>
MailboxController::_gatherAnswers(std::vector<QCoro::Task<AccountAnswer>> loads)
{
    GatheredAnswers gathered;
    for (auto &load : loads) {
        AccountAnswer answer = co_await std::move(load);
        gathered.items += answer.items;
        if (answer.error)
            gathered.errors << *answer.error;
    }
    co_return gathered;
}

QCoro::Task<MailboxLoadResult> MailboxController::_loadInitialMailbox(StoredAccount account)
{
    if (MailRepository *repository = _repository()) {
        MailboxLoadResult result = co_await repository->loadInitialMailbox(account);
        co_return result;
    }
    MailboxLoadResult result = co_await m_imap.loadInitialMailbox(account);
    co_return result;
}

QCoro::Task<MailboxController::AccountAnswer> MailboxController::_networkInbox(StoredAccount account,
                                                                               int generation)
{
    auto alive = m_alive;
    AccountAnswer answer;
    MailboxLoadResult result;
    std::exception_ptr failure;
    try {
        result = co_await _loadInitialMailbox(account);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || m_disposed)
        co_return answer;
    if (failure) {
        answer.error = account.email + QStringLiteral(": ") + errorTextOf(failure);
        co_return answer;
    }
    _storeMailbox(account, result.folders, result.messages);
    const QString path = result.inbox.path().isEmpty() ? QStringLiteral("INBOX") : result.inbox.path();
    const QString key = MailboxKeys::mailboxKey(account.email, path);
    m_nextPageByMailbox.insert(key, 2);
    m_hasMoreByMailbox.insert(key, result.messages.size() > pageSize - 1);
    answer.items =
        MailboxLists::itemsFor(account.email, path, m_inboxMessagesByAccount.value(account.identity()));
    if (_isCurrent(generation)) {
        m_visibleItems = _mergedInboxItems();
        m_loading = false;
        m_errorText.reset();
        emit visibleItemsChanged();
        emit stateChanged();
    }
    co_return answer;
}

// ---- one account's inbox and one folder ----------------------------------------------------------------

QCoro::Task<void> MailboxController::openAccountInbox(QString address)
{
    const std::optional<StoredAccount> account = _accountFor(address);
    if (!account || m_disposed)
        co_return;
    co_await _openAccountInbox(*account);
}

QCoro::Task<void> MailboxController::_openAccountInbox(StoredAccount account)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    emit accountInboxOpened(account.email);
    const LoadTicket ticket = _beginViewSwitch();
    const int generation = ticket.generation;
    m_selectedAccount = account;
    m_selectedFolder.reset();
    m_errorText.reset();
    _setView(MailboxView::accountInbox, ticket);
    emit stateChanged();

    bool shown = false;
    const QString key = account.identity();
    if (m_inboxMessagesByAccount.contains(key)) {
        _setVisibleAccountMessages(account, m_inboxMessagesByAccount.value(key), _inboxPathOf(account.email));
        shown = true;
    } else if (_repository()) {
        // The cached page counts only when the view is still this one and it holds messages.
        const std::optional<MailboxLoadResult> cached = co_await _readCachedInbox(account);
        if (!*alive || !_isCurrent(generation))
            co_return;
        if (cached && !cached->messages.isEmpty()) {
            _storeCachedInbox(account, *cached);
            _setVisibleAccountMessages(account, m_inboxMessagesByAccount.value(key),
                                       _inboxPathOf(account.email));
            shown = true;
        }
    }
    if (!shown) {
        m_loading = true;
        emit stateChanged();
    }

    MailboxLoadResult result;
    std::exception_ptr failure;
    try {
        result = co_await _loadInitialMailbox(account);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || !_isCurrent(generation))
        co_return;
    if (failure) {
        logLine("vontari.mailbox", QStringLiteral("inbox load failed: ") + errorTextOf(failure));
        if (!shown)
            m_errorText = AppText::tr(
                QStringLiteral("The Inbox for ") + account.email + QStringLiteral(" could not be loaded."),
                QStringLiteral("Nuk u ngarkua dot Inbox-i i ") + account.email + QStringLiteral("."));
    } else {
        _storeMailbox(account, result.folders, result.messages);
        const QString path = result.inbox.path().isEmpty() ? QStringLiteral("INBOX") : result.inbox.path();
        const QString mailbox = MailboxKeys::mailboxKey(account.email, path);
        m_nextPageByMailbox.insert(mailbox, 2);
        m_hasMoreByMailbox.insert(mailbox, result.messages.size() > pageSize - 1);
        _setVisibleAccountMessages(account, m_inboxMessagesByAccount.value(key), path);
    }
    m_loading = false;
    emit stateChanged();
}

QCoro::Task<void> MailboxController::openFolder(QString address, QString folderPath)
{
    const std::optional<StoredAccount> account = _accountFor(address);
    if (!account || m_disposed)
        co_return;
    const std::optional<MailFolderItem> folder = _folderFor(address, folderPath);
    if (!folder)
        co_return;
    co_await _openFolder(*account, *folder);
}

QCoro::Task<void> MailboxController::_openFolder(StoredAccount account, MailFolderItem folder)
{
    auto alive = m_alive;
    if (m_disposed || folder.isNoSelect())
        co_return;
    const LoadTicket ticket = _beginViewSwitch();
    const int generation = ticket.generation;
    m_selectedAccount = account;
    m_selectedFolder = folder;
    m_loading = true;
    m_errorText.reset();
    _setView(MailboxView::folder, ticket);
    emit stateChanged();

    bool shown = false;
    if (MailRepository *repository = _repository()) {
        QList<MailMessageItem> cached;
        try {
            cached = co_await repository->loadCachedFolder(account, folder, 0);
        } catch (...) {
            logLine("vontari.mailbox",
                    QStringLiteral("cache read failed: ") + errorTextOf(std::current_exception()));
        }
        if (!*alive || !_isCurrent(generation))
            co_return;
        if (!cached.isEmpty()) {
            _setVisibleAccountMessages(account, cached, folder.path());
            shown = true;
        }
    }

    QList<MailMessageItem> messages;
    std::exception_ptr failure;
    try {
        if (MailRepository *repository = _repository())
            messages = co_await repository->_syncFolder(account, folder);
        else
            messages = co_await m_imap.loadFolder(account, folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || !_isCurrent(generation))
        co_return;
    if (failure) {
        logLine("vontari.mailbox", QStringLiteral("folder load failed: ") + errorTextOf(failure));
        if (!shown)
            m_errorText = AppText::tr(
                QStringLiteral("The ") + folder.name() + QStringLiteral(" folder could not be loaded."),
                QStringLiteral("Folderi ") + folder.name() + QStringLiteral(" nuk u ngarkua."));
    } else {
        const QString mailbox = MailboxKeys::mailboxKey(account.email, folder.path());
        m_nextPageByMailbox.insert(mailbox, 2);
        m_hasMoreByMailbox.insert(mailbox, messages.size() > pageSize - 1);
        _setVisibleAccountMessages(account, messages, folder.path());
    }
    m_loading = false;
    emit stateChanged();
}
