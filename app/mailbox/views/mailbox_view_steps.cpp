// What differs between the mailbox views: which accounts a load asks, where an account's messages come from
// (loaded messages, the cache, the server, the next page) and how the answers are arranged.
#include "foundation/localization.h"
#include "foundation/log.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/marks/local_marks.h"
#include "mailbox/seams/mailbox_account_list.h"
#include "mailbox/unified_inbox_merger.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox/views/mailbox_source.h"
#include "mailbox/views/mailbox_views.h"

namespace {

QString pathOr(const MailFolderItem &folder)
{
    // An empty path means the inbox folder is not known; "INBOX" is the same fallback
    // AccountMailboxes::inboxPath uses.
    return folder.path().isEmpty() ? QStringLiteral("INBOX") : folder.path();
}

// Keeps the first item of each unique key and the order of the rest. Example: [a1, b, a2] where a1
// and a2 share a key gives [a1, b].
QList<UnifiedMailItem> withoutRepeatedKeys(const QList<UnifiedMailItem> &items)
{
    QSet<QString> keys;
    QList<UnifiedMailItem> kept;
    kept.reserve(items.size());
    for (const UnifiedMailItem &item : items) {
        const QString key = item.uniqueKey();
        if (!keys.contains(key)) {
            keys.insert(key);
            kept.append(item);
        }
    }
    return kept;
}

} // namespace

// ---- parameters ----------------------------------------------------------------------------------------

QList<StoredAccount> MailboxViews::_accountsFor(const ViewRequest &request, Phase phase) const
{
    const QList<StoredAccount> all = m_accounts.currentAccounts();
    switch (request.view) {
    case MailboxView::allInboxes: {
        // Loads of what is at hand and of the servers ask every account. Older pages ask only the
        // accounts whose inbox folder is known and whose inbox key has more. Example: x has more
        // and y's paging is unknown, so only x is asked.
        if (phase != Phase::older)
            return all;
        QList<StoredAccount> withMore;
        for (const StoredAccount &account : all) {
            const std::optional<MailFolderItem> inbox = m_mailboxes.inboxFolder(account.email);
            if (inbox && m_mailboxes.hasMore(MailboxKeys::mailboxKey(account.email, inbox->path())))
                withMore << account;
        }
        return withMore;
    }
    case MailboxView::accountInbox:
    case MailboxView::folder:
        // Single-account views ask only the requested account, and no account when the request has
        // none.
        return request.account ? QList<StoredAccount>{*request.account} : QList<StoredAccount>{};
    case MailboxView::unread:
        // Unread loads no older pages. It asks its own account when the request names one, else
        // every account.
        if (phase == Phase::older)
            return {};
        return request.account ? QList<StoredAccount>{*request.account} : all;
    case MailboxView::flagged:
    case MailboxView::pinned:
    case MailboxView::snoozed:
        // Flagged, pinned and snoozed ask every account, and none for older pages.
        return phase == Phase::older ? QList<StoredAccount>{} : all;
    }
    return {};
}

// These views are built only from loaded messages and the local marks; open returns before the
// servers are asked.
bool MailboxViews::_isLocalOnly(MailboxView view)
{
    return view == MailboxView::pinned || view == MailboxView::snoozed;
}

bool MailboxViews::_isSingleAccount(MailboxView view)
{
    return view == MailboxView::accountInbox || view == MailboxView::folder;
}

// These views put the list back at the offset saved for their key; the others scroll to the top
// when shown.
bool MailboxViews::_restoresOffset(MailboxView view)
{
    return view == MailboxView::allInboxes || _isSingleAccount(view);
}

bool MailboxViews::_keepsShownWhenServersGiveNothing(MailboxView view)
{
    // Only All Inboxes keeps its rows when the servers answer with nothing while something was at
    // hand (see _finish).
    return view == MailboxView::allInboxes;
}

QList<UnifiedMailItem> MailboxViews::_arrange(const ViewRequest &request,
                                              const QList<UnifiedMailItem> &items) const
{
    // All Inboxes is merged across accounts, and pinned and snoozed keep only the rows the marks
    // name. The other views drop repeated keys and sort newest first.
    switch (request.view) {
    case MailboxView::allInboxes:
        return UnifiedInboxMerger::merge(items);
    case MailboxView::pinned:
        return MailboxLists::pinnedItems(items, m_marks.pinnedKeys());
    case MailboxView::snoozed:
        return MailboxLists::snoozedItems(items, m_marks.snoozedUntil(), m_marks.now());
    case MailboxView::accountInbox:
    case MailboxView::folder:
    case MailboxView::unread:
    case MailboxView::flagged:
        break;
    }
    return MailboxLists::sortedNewestFirst(withoutRepeatedKeys(items));
}

QString MailboxViews::_mailboxKeyOf(const ViewRequest &request) const
{
    // Only single-account views with an account have a mailbox key. It uses the folder's path for
    // a folder view, else the inbox path, which is "INBOX" when the inbox folder is not known.
    if (!request.account || !_isSingleAccount(request.view))
        return QString();
    const QString &address = request.account->email;
    const QString path = request.folder && request.view == MailboxView::folder
                             ? request.folder->path()
                             : m_mailboxes.inboxPath(address);
    return MailboxKeys::mailboxKey(address, path);
}

QString MailboxViews::_scrollKeyOf(const ViewRequest &request, const QString &answerKey) const
{
    // Views over several accounts keep their offset under the view key. A single account's view
    // uses the key its answer gave, or the request's own key when no answer gave one.
    if (!_isSingleAccount(request.view))
        return viewKey();
    return answerKey.isEmpty() ? _mailboxKeyOf(request) : answerKey;
}

bool MailboxViews::_hasMoreFor(const ViewRequest &request, const QString &mailboxKey) const
{
    // All Inboxes has more when any account's inbox does; single-account views go by their key,
    // and the other views never have more.
    if (request.view == MailboxView::allInboxes)
        return m_mailboxes.anyInboxHasMore(m_accounts.currentAccounts());
    return _isSingleAccount(request.view) && m_mailboxes.hasMore(mailboxKey);
}

MailboxListFailure MailboxViews::_failureOf(const ViewRequest &request)
{
    // A folder view names the folder. Every other view names the account, with an empty address
    // when the request has none.
    if (request.view == MailboxView::folder && request.folder)
        return MailboxListFailure::folder(request.folder->name());
    return MailboxListFailure::inbox(request.account ? request.account->email : QString());
}

QString MailboxViews::_failureLogPrefix(const ViewRequest &request)
{
    return request.view == MailboxView::folder ? QStringLiteral("folder load failed: ")
                                               : QStringLiteral("inbox load failed: ");
}

// ---- what is at hand -----------------------------------------------------------------------------------

QCoro::Task<MailboxViews::Answer> MailboxViews::_localStep(ViewRequest request, StoredAccount account,
                                                           int generation)
{
    // The shared alive flag is read after each await instead of members; the destructor sets it
    // false, so a step that finishes late returns without touching the views.
    auto alive = m_alive;
    const QString address = account.email;
    Answer answer;
    switch (request.view) {
    case MailboxView::allInboxes: {
        // Stored like a server answer whatever it holds.
        Answer cached = co_await _cachedInbox(account, false, generation);
        co_return cached;
    }
    case MailboxView::accountInbox: {
        // Messages already loaded come before the cache, with the local seen marks applied.
        if (m_mailboxes.hasInboxMessages(address)) {
            const QString path = m_mailboxes.inboxPath(address);
            answer.items = MailboxLists::itemsFor(
                address, path, m_marks.applySeen(address, m_mailboxes.inboxMessages(address)));
            answer.mailboxKey = MailboxKeys::mailboxKey(address, path);
            co_return answer;
        }
        // The cached page counts only when the view is still this one and it holds messages.
        Answer cached = co_await _cachedInbox(account, true, generation);
        co_return cached;
    }
    case MailboxView::folder: {
        // A folder is read only from the cache; without a cache or a folder the answer is empty.
        if (!m_source.hasCache() || !request.folder)
            co_return answer;
        const MailFolderItem folder = *request.folder;
        QList<MailMessageItem> cached;
        try {
            cached = co_await m_source.cachedFolder(account, folder);
        } catch (...) {
            logLine("vontari.mailbox",
                    QStringLiteral("cache read failed: ") + errorLogTextOf(std::current_exception()));
        }
        if (!*alive)
            co_return Answer{};
        answer.items = MailboxLists::itemsFor(address, folder.path(), m_marks.applySeen(address, cached));
        answer.mailboxKey = MailboxKeys::mailboxKey(address, folder.path());
        co_return answer;
    }
    // Unread and flagged filter the loaded inbox messages locally. The answer carries no mailbox
    // key, and it is empty when the inbox is not loaded.
    case MailboxView::unread:
    case MailboxView::flagged: {
        QList<MailMessageItem> chosen;
        for (const MailMessageItem &message : m_mailboxes.inboxMessages(address)) {
            if (request.view == MailboxView::unread ? !message.isSeen() : message.isFlagged())
                chosen.append(message);
        }
        answer.items = m_mailboxes.inboxItems(address, chosen);
        co_return answer;
    }
    case MailboxView::pinned:
    case MailboxView::snoozed:
        // Every loaded inbox message is given; _arrange then keeps those the pinned or snoozed
        // marks name.
        answer.items = m_mailboxes.inboxItems(address, m_mailboxes.inboxMessages(address));
        co_return answer;
    }
    co_return answer;
}

QCoro::Task<MailboxViews::Answer> MailboxViews::_cachedInbox(StoredAccount account, bool onlyWhileCurrent,
                                                             int generation)
{
    auto alive = m_alive;
    // The answer is empty without a cache, after a failed read (which is only logged), when the
    // views are gone or disposed, or when nothing is cached. With onlyWhileCurrent set it is also
    // empty after a switch or when the cached page holds no messages. Otherwise the cached mailbox
    // is stored like a server's.
    if (!m_source.hasCache())
        co_return Answer{};
    std::optional<MailboxLoadResult> cached;
    try {
        cached = co_await m_source.cachedInbox(account);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("cache read failed: ") + errorLogTextOf(std::current_exception()));
    }
    if (!*alive || m_disposed || !cached)
        co_return Answer{};
    if (onlyWhileCurrent && (!_isCurrent(generation) || cached->messages.isEmpty()))
        co_return Answer{};
    co_return _storeMailbox(account, cached->folders, cached->inbox, cached->messages);
}

MailboxViews::Answer MailboxViews::_storeMailbox(const StoredAccount &account,
                                                 const QList<MailFolderItem> &folders,
                                                 const MailFolderItem &inbox,
                                                 const QList<MailMessageItem> &messages)
{
    // Replaces the account's folders and inbox messages (seen marks applied), announces them
    // through mailboxStored, and answers with rows built from the stored messages. The key falls
    // back to "INBOX" when the inbox path is empty.
    const QString &address = account.email;
    m_mailboxes.setFolders(address, folders);
    m_mailboxes.setInboxMessages(address, m_marks.applySeen(address, messages));
    emit mailboxStored(address, folders);
    Answer answer;
    answer.mailboxKey = MailboxKeys::mailboxKey(address, pathOr(inbox));
    answer.items = MailboxLists::itemsFor(address, pathOr(inbox), m_mailboxes.inboxMessages(address));
    return answer;
}

// ---- the servers ---------------------------------------------------------------------------------------

QCoro::Task<MailboxViews::Answer> MailboxViews::_remoteStep(ViewRequest request, StoredAccount account,
                                                            QList<UnifiedMailItem> local, int generation)
{
    auto alive = m_alive;
    Answer answer;
    switch (request.view) {
    case MailboxView::allInboxes:
    case MailboxView::accountInbox: {
        // Both inbox views go through _serverInbox, which stores what the server gives.
        Answer inbox = co_await _serverInbox(request, account, generation);
        co_return inbox;
    }
    case MailboxView::folder: {
        if (!request.folder)
            co_return answer;
        const MailFolderItem folder = *request.folder;
        QList<MailMessageItem> messages;
        try {
            messages = co_await m_source.folderFirstPage(account, folder);
        } catch (...) {
            // The error goes with an empty answer; for a single-account view _finish then keeps
            // what the cache showed.
            answer.error = std::current_exception();
            co_return answer;
        }
        // An answer for a view the user has left is dropped.
        if (!*alive || !_isCurrent(generation))
            co_return Answer{};
        answer.mailboxKey = MailboxKeys::mailboxKey(account.email, folder.path());
        // Page 2 comes next, and the key has more only when the first page was full.
        m_mailboxes.firstPageLoaded(answer.mailboxKey, static_cast<int>(messages.size()));
        answer.items =
            MailboxLists::itemsFor(account.email, folder.path(), m_marks.applySeen(account.email, messages));
        co_return answer;
    }
    case MailboxView::unread:
    case MailboxView::flagged: {
        const std::optional<MailFolderItem> inbox = m_mailboxes.inboxFolder(account.email);
        // Without a known inbox folder the account adds no rows, not even the ones at hand.
        if (!inbox)
            co_return answer;
        const MailFolderItem folder = *inbox;
        QList<MailMessageItem> messages;
        try {
            if (request.view == MailboxView::unread)
                messages = co_await m_source.unreadMessages(account, folder);
            else
                messages = co_await m_source.flaggedMessages(account, folder);
        } catch (...) {
            // What was at hand stays for this account.
            answer.error = std::current_exception();
            answer.items = local;
            co_return answer;
        }
        if (!*alive)
            co_return Answer{};
        // The server's rows are shown as they come: no local seen marks are applied and nothing is
        // stored.
        answer.items = MailboxLists::itemsFor(account.email, folder.path(), messages);
        co_return answer;
    }
    case MailboxView::pinned:
    case MailboxView::snoozed:
        break;
    }
    co_return answer;
}

QCoro::Task<MailboxViews::Answer> MailboxViews::_serverInbox(ViewRequest request, StoredAccount account,
                                                             int generation)
{
    auto alive = m_alive;
    MailboxLoadResult result;
    std::exception_ptr failure;
    try {
        result = co_await m_source.initialMailbox(account);
    } catch (...) {
        failure = std::current_exception();
    }
    // Errors are held until these checks pass, so a load for views that are gone stores and
    // reports nothing.
    if (!*alive || m_disposed)
        co_return Answer{};
    // All Inboxes keeps what an account gave even when the user left; one account's inbox does not.
    const bool allInboxes = request.view == MailboxView::allInboxes;
    if (!allInboxes && !_isCurrent(generation))
        co_return Answer{};
    if (failure) {
        Answer failed;
        failed.error = failure;
        co_return failed;
    }
    // Stores the folders and first page, then records the paging of the inbox key from the page's
    // size.
    Answer answer = _storeMailbox(account, result.folders, result.inbox, result.messages);
    m_mailboxes.firstPageLoaded(answer.mailboxKey, static_cast<int>(result.messages.size()));
    if (allInboxes && _isCurrent(generation)) {
        // Each account shows as soon as it answers, beside the inboxes loaded so far.
        m_visibleItems = UnifiedInboxMerger::merge(m_mailboxes.allInboxItems(m_accounts.currentAccounts()));
        // The first account to answer ends the loading state, while the others are still being
        // asked.
        m_loading = false;
        m_failure.reset();
        emit visibleItemsChanged();
        emit stateChanged();
    }
    co_return answer;
}

QCoro::Task<MailboxViews::Answer> MailboxViews::_olderStep(ViewRequest request, StoredAccount account)
{
    auto alive = m_alive;
    const QString address = account.email;
    const std::optional<MailFolderItem> target =
        request.view == MailboxView::folder ? request.folder : m_mailboxes.inboxFolder(address);
    if (!target)
        co_return Answer{};
    const MailFolderItem folder = *target;
    const QString key = MailboxKeys::mailboxKey(address, folder.path());
    // Page 2 when the key has no paging yet. Example: after a first page, page 2 is fetched and
    // pageLoaded records it.
    const int page = m_mailboxes.nextPage(key);
    Answer answer;
    MailMessagePage fetched;
    try {
        fetched = co_await m_source.folderPage(account, folder, page);
    } catch (...) {
        // Paging is left as it was, so the same page is asked again next time.
        answer.error = std::current_exception();
        co_return answer;
    }
    if (!*alive)
        co_return Answer{};
    m_mailboxes.pageLoaded(key, page, fetched.hasMore);
    // All Inboxes lists the loaded inbox messages: the page joins them.
    if (request.view == MailboxView::allInboxes)
        m_mailboxes.appendInboxMessages(address, fetched.messages);
    // The page's rows get no local seen marks applied.
    answer.items = MailboxLists::itemsFor(address, folder.path(), fetched.messages);
    answer.mailboxKey = key;
    co_return answer;
}
