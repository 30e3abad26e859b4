// The one load path of the mailbox views: switch, what is at hand, the servers, the result; older pages and
// refresh. What differs between views is in mailbox_view_steps.cpp.
#include "mailbox/views/mailbox_views.h"

#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/marks/local_marks.h"
#include "mailbox/seams/mailbox_account_list.h"
#include "mailbox/unified_inbox_merger.h"
#include "mailbox/views/account_mailboxes.h"

namespace {

std::optional<StoredAccount> findAccount(const QList<StoredAccount> &accounts, const QString &address)
{
    // Matches by the identity of the address, and the first matching account is given.
    const QString key = StoredAccount::identityOf(address);
    for (const StoredAccount &account : accounts) {
        if (account.identity() == key)
            return account;
    }
    return std::nullopt;
}

} // namespace

MailboxViews::MailboxViews(MailboxSource &source, MailboxAccountList &accounts, AccountMailboxes &mailboxes,
                           LocalMarks &marks, QObject *parent)
    : QObject(parent), m_source(source), m_accounts(accounts), m_mailboxes(mailboxes), m_marks(marks)
{}

MailboxViews::~MailboxViews()
{
    *m_alive = false;
}

QString MailboxViews::viewKey() const
{
    // Virtual views have fixed keys; unread gets a per-account key with the address in lower case.
    switch (m_view) {
    case MailboxView::snoozed:
        return QStringLiteral("virtual::snoozed");
    case MailboxView::pinned:
        return QStringLiteral("virtual::pinned");
    case MailboxView::flagged:
        return QStringLiteral("virtual::starred");
    case MailboxView::unread:
        return m_unreadViewAccount ? QStringLiteral("virtual::unread::") + m_unreadViewAccount->toLower()
                                   : QStringLiteral("virtual::unread");
    case MailboxView::allInboxes:
    case MailboxView::accountInbox:
    case MailboxView::folder:
        break;
    }
    // All Inboxes and a view with no selected account share one key. Otherwise the key is built
    // from the selected account and its folder path, or the literal "INBOX".
    if (m_view == MailboxView::allInboxes || !m_selectedAccount)
        return QStringLiteral("unified::inbox");
    const QString path = m_selectedFolder ? m_selectedFolder->path() : QStringLiteral("INBOX");
    return MailboxKeys::mailboxKey(m_selectedAccount->email, path);
}

std::optional<ViewRequest> MailboxViews::currentRequest() const
{
    switch (m_view) {
    case MailboxView::allInboxes:
    case MailboxView::flagged:
    case MailboxView::pinned:
    case MailboxView::snoozed:
        return ViewRequest::of(m_view);
    case MailboxView::unread:
        // The unread account is looked up again among the current accounts; when it is gone, the
        // request asks every account.
        return ViewRequest::unread(m_unreadViewAccount
                                       ? findAccount(m_accounts.currentAccounts(), *m_unreadViewAccount)
                                       : std::nullopt);
    case MailboxView::accountInbox:
    case MailboxView::folder:
        break;
    }
    if (!m_selectedAccount)
        return std::nullopt;
    if (m_view == MailboxView::folder && m_selectedFolder)
        return ViewRequest::folderOf(*m_selectedAccount, *m_selectedFolder);
    return ViewRequest::accountInbox(*m_selectedAccount);
}

// ---- opening a view ------------------------------------------------------------------------------------

QCoro::Task<void> MailboxViews::open(ViewRequest request)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    const bool needsAccount =
        request.view == MailboxView::accountInbox || request.view == MailboxView::folder;
    // A request with no account where one is needed, or with a missing or unselectable folder, is
    // ignored before any state changes.
    if ((needsAccount && !request.account) ||
        (request.view == MailboxView::folder && (!request.folder || request.folder->isNoSelect())))
        co_return;
    if (request.view == MailboxView::accountInbox)
        emit accountInboxOpened(request.account->email);
    // A new generation makes every earlier load stale, so their answers are dropped at their next
    // check.
    const LoadTicket ticket = _beginSwitch();
    const int generation = ticket.generation;
    if (request.view == MailboxView::allInboxes) {
        // With no accounts at all, the load ends with the noAccounts failure and the view is not
        // switched.
        if (!_ensureAccounts())
            co_return;
    }
    _select(request, ticket);

    // First what is at hand: loaded messages, the cache, the local marks.
    const QList<StoredAccount> accounts = _accountsFor(request, Phase::local);
    const QList<QList<UnifiedMailItem>> nothingAtHand;
    const Gathered local = co_await _gather(Phase::local, request, accounts, nothingAtHand, generation);
    // The user may have moved on meanwhile: then the servers are not asked.
    if (!*alive || !_isCurrent(generation))
        co_return;
    const bool localOnly = _isLocalOnly(request.view);
    // Views that restore their offset show what is at hand only when there is something; the others always.
    const bool shown = !local.items.isEmpty() || !_restoresOffset(request.view);
    if (shown) {
        // The list keeps loading when nothing was at hand and the servers are still to be asked.
        // Example: unread with no loaded inbox is shown empty and still loading.
        _show(request, local.items, _scrollKeyOf(request, local.mailboxKey),
              local.items.isEmpty() && !localOnly);
    } else if (!m_loading) {
        m_loading = true;
        emit stateChanged();
    }
    if (localOnly)
        co_return;

    // Then the servers, every account beside the others.
    QList<QList<UnifiedMailItem>> localByAccount;
    // Splits the rows at hand by account, index-aligned with `accounts`, so a failed unread or
    // flagged server read can give its account's rows back.
    for (const StoredAccount &account : accounts) {
        QList<UnifiedMailItem> own;
        for (const UnifiedMailItem &item : local.items) {
            if (item.accountKey() == account.identity())
                own << item;
        }
        localByAccount << own;
    }
    const Gathered remote = co_await _gather(Phase::remote, request, accounts, localByAccount, generation);
    if (!*alive || !_isCurrent(generation))
        co_return;
    // The last argument says whether cached rows are on screen, which decides whether a single
    // account's failure hides them.
    _finish(request, local, remote, shown && !local.items.isEmpty());
}

MailboxViews::LoadTicket MailboxViews::_beginSwitch()
{
    const QString previous = viewKey();
    // A view still waiting for its rows keeps the offset it had; the list has not shown it yet.
    if (!m_restoreOffset)
        m_scrollOffsetByView.insert(previous, m_currentOffset);
    ++m_loadGeneration;
    return LoadTicket{m_loadGeneration, previous};
}

bool MailboxViews::_ensureAccounts()
{
    QList<StoredAccount> accounts = m_accounts.currentAccounts();
    if (accounts.isEmpty()) {
        // Rereads the stored accounts only when none are known, and selects the first when no
        // account is selected.
        accounts = m_accounts.rereadAccounts();
        if (!accounts.isEmpty() && !m_selectedAccount)
            m_selectedAccount = accounts.first();
    }
    if (!accounts.isEmpty())
        return true;
    m_loading = false;
    m_failure = MailboxListFailure::noAccounts();
    emit stateChanged();
    return false;
}

void MailboxViews::_select(const ViewRequest &request, const LoadTicket &ticket)
{
    switch (request.view) {
    case MailboxView::allInboxes:
        // Only All Inboxes and folder views start in the loading state here; open sets it for the
        // others when it shows nothing at hand.
        m_loading = true;
        m_selectedFolder.reset();
        break;
    case MailboxView::accountInbox:
        m_selectedAccount = request.account;
        m_selectedFolder.reset();
        break;
    case MailboxView::folder:
        m_selectedAccount = request.account;
        m_selectedFolder = request.folder;
        m_loading = true;
        break;
    case MailboxView::unread:
    case MailboxView::flagged:
    case MailboxView::pinned:
    case MailboxView::snoozed:
        m_selectedAccount.reset();
        m_selectedFolder.reset();
        break;
    }
    // Before the view is set: the view key it compares with the previous one includes the account.
    m_unreadViewAccount = request.view == MailboxView::unread && request.account
                              ? std::optional<QString>(request.account->email)
                              : std::nullopt;
    m_failure.reset();
    // Sets the view after m_unreadViewAccount, so viewKey and the offset lookup in _setView see
    // the new account.
    _setView(request.view, ticket);
    emit stateChanged();
}

void MailboxViews::_setView(MailboxView view, const LoadTicket &ticket)
{
    m_view = view;
    // Where the list goes once the new rows are there (the list reports other offsets until then).
    m_restoreOffset = savedOffset(viewKey());
    // The reading pane closes only when the view key changed, so opening the same view again keeps
    // it.
    if (m_openItem && viewKey() != ticket.previousViewKey) {
        m_openItem.reset();
        emit openItemChanged();
    }
}

void MailboxViews::_show(const ViewRequest &request, const QList<UnifiedMailItem> &items,
                         const QString &scrollKey, bool stillLoading)
{
    m_visibleItems = _arrange(request, items);
    m_loading = stillLoading;
    m_loadingOlder = false;
    // For single-account views the scroll key is the mailbox key whose paging is read.
    m_hasMore = _hasMoreFor(request, scrollKey);
    m_failure.reset();
    if (_restoresOffset(request.view)) {
        _publish(scrollKey);
    } else {
        emit visibleItemsChanged();
        emit stateChanged();
        _scrollToTop();
    }
}

void MailboxViews::_finish(const ViewRequest &request, const Gathered &local, const Gathered &remote,
                           bool shown)
{
    const QString scrollKey = _scrollKeyOf(request, remote.mailboxKey);
    if (_isSingleAccount(request.view) && !remote.errors.isEmpty()) {
        // What the cache showed stays; with nothing shown the view names what failed.
        logLine("vontari.mailbox",
                _failureLogPrefix(request) + errorLogTextOf(remote.errors.first().failure));
        if (!shown)
            m_failure = _failureOf(request);
        m_loading = false;
        emit stateChanged();
        return;
    }
    const QList<UnifiedMailItem> items = _arrange(request, remote.items);
    // The list takes the server rows unless All Inboxes got none from the servers while rows were
    // at hand. Example: 20 cached rows and every server failing leave the 20 rows in place.
    if (!items.isEmpty() || local.items.isEmpty() || !_keepsShownWhenServersGiveNothing(request.view))
        m_visibleItems = items;
    m_loading = false;
    m_loadingOlder = false;
    m_hasMore = _hasMoreFor(request, scrollKey);
    // The failure names the failed accounts only when no row is left; with rows shown, they stay
    // silent.
    if (m_visibleItems.isEmpty() && !remote.errors.isEmpty())
        m_failure = MailboxListFailure::ofAccounts(remote.errors);
    else
        m_failure.reset();
    if (_restoresOffset(request.view)) {
        _publish(scrollKey);
    } else {
        emit visibleItemsChanged();
        emit stateChanged();
    }
}

void MailboxViews::_publish(const QString &scrollKey)
{
    // Read before the list learns of its new rows: resetting them reports offset 0 for this view.
    const double offset = m_restoreOffset.value_or(savedOffset(scrollKey));
    m_restoreOffset.reset();
    emit visibleItemsChanged();
    emit stateChanged();
    // Set after the signals: while the list takes its new rows it reports offset 0, which must not
    // be kept.
    m_currentOffset = offset;
    emit scrollTo(offset);
}

void MailboxViews::_scrollToTop()
{
    m_restoreOffset.reset();
    m_currentOffset = 0;
    emit scrollTo(0);
}

QCoro::Task<MailboxViews::Gathered> MailboxViews::_gather(Phase phase, ViewRequest request,
                                                          QList<StoredAccount> accounts,
                                                          QList<QList<UnifiedMailItem>> local, int generation)
{
    // Each account gets one step of the phase. `local.value(i)` gives an empty list when no rows
    // were passed for that index.
    std::vector<QCoro::Task<Answer>> loads;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        switch (phase) {
        case Phase::local:
            loads.push_back(_localStep(request, accounts.at(i), generation));
            break;
        case Phase::remote:
            loads.push_back(_remoteStep(request, accounts.at(i), local.value(i), generation));
            break;
        case Phase::older:
            loads.push_back(_olderStep(request, accounts.at(i)));
            break;
        }
    }
    return _collect(std::move(loads), std::move(accounts));
}

QCoro::Task<MailboxViews::Gathered> MailboxViews::_collect(std::vector<QCoro::Task<Answer>> loads,
                                                           QList<StoredAccount> accounts)
{
    // Touches no member: it may finish after the views are gone; callers check their alive flag.
    Gathered gathered;
    // Answers are taken in account order, so items and errors keep that order. The mailbox key of
    // the last answer that has one wins.
    for (size_t i = 0; i < loads.size(); ++i) {
        Answer answer = co_await std::move(loads[i]);
        gathered.items += answer.items;
        if (!answer.mailboxKey.isEmpty())
            gathered.mailboxKey = answer.mailboxKey;
        if (answer.error)
            gathered.errors << MailboxListFailure::Account{accounts.at(static_cast<qsizetype>(i)).email,
                                                           answer.error};
    }
    co_return gathered;
}

// ---- older pages ---------------------------------------------------------------------------------------

QCoro::Task<void> MailboxViews::loadOlder()
{
    auto alive = m_alive;
    // One older load at a time, and only when the view says there is more.
    if (m_disposed || m_loadingOlder || !m_hasMore || m_accounts.currentAccounts().isEmpty())
        co_return;
    const std::optional<ViewRequest> request = currentRequest();
    const QString key = viewKey();
    // A view key with an older load in flight is not asked again.
    if (!request || m_olderLoadsInFlight.contains(key))
        co_return;
    m_olderLoadsInFlight.insert(key);
    m_loadingOlder = true;
    emit stateChanged();
    const int generation = m_loadGeneration;

    const ViewRequest current = *request;
    const QList<StoredAccount> asked = _accountsFor(current, Phase::older);
    const QList<QList<UnifiedMailItem>> nothingAtHand;
    const Gathered fresh = co_await _gather(Phase::older, current, asked, nothingAtHand, generation);
    if (!*alive)
        co_return;
    for (const MailboxListFailure::Account &error : fresh.errors)
        logLine("vontari.mailbox", QStringLiteral("older page failed: ") + errorLogTextOf(error.failure));
    // The rows join only if no switch came in between and the view key is the same. They are
    // arranged with the rows already shown, so repeated keys are dropped.
    if (_isCurrent(generation) && viewKey() == key) {
        m_visibleItems = _arrange(*request, m_visibleItems + fresh.items);
        m_hasMore = _hasMoreFor(*request, _scrollKeyOf(*request, fresh.mailboxKey));
        emit visibleItemsChanged();
    }
    if (!fresh.errors.isEmpty())
        emit notice(MailboxNotice::of(MailboxNotice::Kind::olderPagesFailed));
    m_olderLoadsInFlight.remove(key);
    // After a switch the flag is left alone, because the new view's _show or _finish sets it.
    if (_isCurrent(generation))
        m_loadingOlder = false;
    emit stateChanged();
}

void MailboxViews::handleScroll(double offset, double remainingExtent)
{
    if (m_disposed)
        return;
    m_currentOffset = offset;
    // The offset is saved for the view only when no restore is pending; until then the list
    // reports offsets of rows it has not shown.
    if (!m_restoreOffset)
        m_scrollOffsetByView.insert(viewKey(), offset);
    if (!m_loading && !m_loadingOlder && m_hasMore && remainingExtent <= olderPageThreshold)
        UncaughtErrors::runDetached(loadOlder());
}

// ---- refresh -------------------------------------------------------------------------------------------

QCoro::Task<void> MailboxViews::refresh()
{
    if (m_refreshing || m_disposed)
        co_return;
    auto alive = m_alive;
    m_refreshing = true;
    emit stateChanged();
    try {
        const QList<StoredAccount> accounts = m_accounts.rereadAccounts();
        if (*alive && !m_disposed) {
            // Single-account views keep their account when it is still stored (by identity), else
            // the first stored account is selected.
            if (!accounts.isEmpty() &&
                (m_view == MailboxView::accountInbox || m_view == MailboxView::folder)) {
                const std::optional<StoredAccount> kept =
                    m_selectedAccount ? findAccount(accounts, m_selectedAccount->email) : std::nullopt;
                m_selectedAccount = kept ? kept : std::optional<StoredAccount>(accounts.first());
            }
            if (const std::optional<ViewRequest> request = currentRequest()) {
                // An account's inbox is read again from the start, not from what was loaded.
                if (request->view == MailboxView::accountInbox)
                    m_mailboxes.forgetInboxMessages(request->account->email);
                const ViewRequest again = *request;
                // The refresh stays on until the whole load ends.
                co_await open(again);
            }
        }
    } catch (...) {
        // A failure while rereading accounts or reloading is only logged; the refreshing state
        // still ends below.
        if (*alive)
            logLine("vontari.mailbox",
                    QStringLiteral("refresh failed: ") + errorLogTextOf(std::current_exception()));
    }
    if (!*alive)
        co_return;
    m_refreshing = false;
    emit stateChanged();
}
