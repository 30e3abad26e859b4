// Older pages of the current view: every account's inbox in All Inboxes, or the account's folder.
#include "foundation/localization.h"
#include "foundation/log.h"
#include "mail/repository/mail_core.h"
#include "mail/repository/mail_repository.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/unified_inbox_merger.h"
#include "mail/protocol/services/imap_mail_service.h"

#include <vector>

// Uses the repository when one exists, otherwise IMAP directly. On the IMAP path hasMore is
// guessed from a full page: with a pageSize of 50, 50 messages give true and 49 give false. A
// failed fetch throws before the paging state moves, so the same page is asked for again next
// time.
QCoro::Task<MailboxController::PageResult> MailboxController::_fetchPage(StoredAccount account,
                                                                         MailFolderItem folder)
{
    auto alive = m_alive;
    const QString key = MailboxKeys::mailboxKey(account.email, folder.path());
    const int page = nextPage(key);
    PageResult result;
    bool hasMore = false;
    if (MailRepository *repository = _repository()) {
        MailMessagePage fetched = co_await repository->loadFolderPage(account, folder, page);
        result.messages = fetched.messages;
        hasMore = fetched.hasMore;
    } else {
        result.messages = co_await m_imap.loadFolderPage(account, folder, page);
        hasMore = result.messages.size() > pageSize - 1;
    }
    // If the controller is gone the result is still returned, but the page counter and hasMore
    // flag are left untouched.
    if (!*alive)
        co_return result;
    m_nextPageByMailbox.insert(key, page + 1);
    m_hasMoreByMailbox.insert(key, hasMore);
    co_return result;
}

// Turns one account's failure into answer.error text instead of an exception, so in All Inboxes
// one failing account does not stop the others from being gathered.
QCoro::Task<MailboxController::AccountAnswer> MailboxController::_olderInboxPage(StoredAccount account,
                                                                                 MailFolderItem inbox)
{
    auto alive = m_alive;
    AccountAnswer answer;
    PageResult page;
    std::exception_ptr failure;
    try {
        page = co_await _fetchPage(account, inbox);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return answer;
    if (failure) {
        answer.error = errorTextOf(failure);
        co_return answer;
    }
    // Each fetched page is appended to the in-memory inbox list kept under the account identity,
    // even if the view changes before the answer is used.
    m_inboxMessagesByAccount[account.identity()] += page.messages;
    answer.items = MailboxLists::itemsFor(account.email, inbox.path(), page.messages);
    co_return answer;
}

QCoro::Task<void> MailboxController::loadOlderMessages()
{
    auto alive = m_alive;
    // Only one older load runs at a time; m_hasMore false means the current view has no further
    // pages.
    if (m_disposed || m_loadingOlder || !m_hasMore || m_accounts.isEmpty())
        co_return;
    const QString key = viewKey();
    // The in-flight set is keyed by view, so a second call for the same view returns while the
    // first is still fetching.
    if (m_olderLoadsInFlight.contains(key))
        co_return;
    m_olderLoadsInFlight.insert(key);
    m_loadingOlder = true;
    emit stateChanged();
    // The captured generation and view key decide below whether the fetched page still belongs on
    // screen; if the user switched views meanwhile the page is not shown, though _fetchPage has
    // already advanced that mailbox's page counter.
    const int generation = m_loadGeneration;
    const QString failedText = AppText::tr(QStringLiteral("Older messages could not be loaded."),
                                           QStringLiteral("Mesazhet më të vjetra nuk u ngarkuan."));

    if (m_view == MailboxView::allInboxes) {
        // Only accounts whose inbox still has more pages are asked, and all their loads are
        // gathered together.
        std::vector<QCoro::Task<AccountAnswer>> loads;
        for (const StoredAccount &account : std::as_const(m_accounts)) {
            const std::optional<MailFolderItem> inbox = inboxFolder(account.email);
            if (inbox && mailboxHasMore(MailboxKeys::mailboxKey(account.email, inbox->path())))
                loads.push_back(_olderInboxPage(account, *inbox));
        }
        GatheredAnswers gathered = co_await _gatherAnswers(std::move(loads));
        if (!*alive)
            co_return;
        const QList<UnifiedMailItem> &fresh = gathered.items;
        for (const QString &error : std::as_const(gathered.errors))
            logLine("vontari.mailbox", QStringLiteral("older page failed: ") + error);
        const bool failed = !gathered.errors.isEmpty();
        if (_isCurrent(generation) && viewKey() == key) {
            // New items are merged into what is shown, and hasMore is recomputed over every inbox
            // rather than taken from one answer.
            m_visibleItems = UnifiedInboxMerger::merge(m_visibleItems + fresh);
            m_hasMore = _anyInboxHasMore();
            emit visibleItemsChanged();
        }
        // One snack is shown however many accounts failed, and it is shown even if the view has
        // since changed.
        if (failed)
            emit snack(failedText);
    } else if ((m_view == MailboxView::accountInbox || m_view == MailboxView::folder) && m_selectedAccount) {
        const StoredAccount account = *m_selectedAccount;
        // The selected folder wins; with none selected the account's inbox is paged.
        const std::optional<MailFolderItem> folder =
            m_selectedFolder ? m_selectedFolder : inboxFolder(account.email);
        if (folder) {
            PageResult page;
            std::exception_ptr failure;
            try {
                page = co_await _fetchPage(account, *folder);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!*alive)
                co_return;
            if (failure) {
                logLine("vontari.mailbox", QStringLiteral("older page failed: ") + errorTextOf(failure));
                emit snack(failedText);
            } else if (_isCurrent(generation) && viewKey() == key) {
                // Items already visible are skipped by uniqueKey, so overlapping pages do not show
                // a message twice.
                QSet<QString> visibleKeys;
                for (const UnifiedMailItem &item : std::as_const(m_visibleItems))
                    visibleKeys.insert(item.uniqueKey());
                QList<UnifiedMailItem> items = m_visibleItems;
                for (const UnifiedMailItem &item :
                     MailboxLists::itemsFor(account.email, folder->path(), page.messages)) {
                    if (!visibleKeys.contains(item.uniqueKey()))
                        items.append(item);
                }
                m_visibleItems = MailboxLists::sortedNewestFirst(items);
                m_hasMore = mailboxHasMore(MailboxKeys::mailboxKey(account.email, folder->path()));
                emit visibleItemsChanged();
            }
        }
    }
    // Reached on every path that did not return early because the controller is gone;
    // m_loadingOlder is cleared only when no newer load generation has started, which then owns
    // the flag.
    m_olderLoadsInFlight.remove(key);
    if (_isCurrent(generation))
        m_loadingOlder = false;
    emit stateChanged();
}
