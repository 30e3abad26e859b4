/*
 * Gives the search screen a local set from the loaded inboxes and a server search run per account
 * and merged. A shared alive flag lets a search still waiting on a server notice that its
 * MailboxSearch is gone.
 */
#include "mailbox/search/mailbox_search.h"

#include "foundation/log.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/seams/mailbox_account_list.h"
#include "mailbox/views/account_mailboxes.h"

#include <vector>

MailboxSearch::MailboxSearch(const MailboxAccountList &accounts, const AccountMailboxes &mailboxes,
                             SearchMail searchMail, VisibleItems visibleItems)
    : m_accounts(accounts), m_mailboxes(mailboxes), m_searchMail(std::move(searchMail)),
      m_visibleItems(std::move(visibleItems))
{}

// Coroutines hold their own copy of the shared pointer, so the cleared flag outlives this object
// and they can still read it.
MailboxSearch::~MailboxSearch()
{
    *m_alive = false;
}

QList<UnifiedMailItem> MailboxSearch::localItems() const
{
    const QList<UnifiedMailItem> items =
        MailboxLists::sortedNewestFirst(m_mailboxes.allInboxItems(m_accounts.currentAccounts()));
    if (!items.isEmpty() || !m_visibleItems)
        return items;
    return m_visibleItems();
}

QCoro::Task<QList<UnifiedMailItem>> MailboxSearch::searchOnServers(QString text)
{
    ServerSearchOutcome outcome = co_await searchAllServers(std::move(text));
    QList<UnifiedMailItem> items = outcome.items;
    co_return items;
}

QCoro::Task<ServerSearchOutcome> MailboxSearch::searchAllServers(QString text)
{
    auto alive = m_alive;
    // All account tasks are created first, then awaited in account order and merged before one
    // final sort.
    std::vector<QCoro::Task<ServerSearchOutcome>> searches;
    for (const StoredAccount &account : m_accounts.currentAccounts()) {
        QList<MailFolderItem> folders;
        for (const MailFolderItem &folder : m_mailboxes.folders(account.email)) {
            // NoSelect folders cannot be opened, so they are skipped; an account left with no
            // folders gets no task.
            if (!folder.isNoSelect())
                folders << folder;
        }
        if (!folders.isEmpty())
            searches.push_back(_searchAccount(m_searchMail, account, folders, text));
    }
    ServerSearchOutcome outcome;
    for (auto &search : searches) {
        ServerSearchOutcome found = co_await std::move(search);
        // Checked after each await: once the search has gone, partial results are dropped and no
        // member is touched.
        if (!*alive)
            co_return ServerSearchOutcome();
        outcome.items += found.items;
        outcome.failures += found.failures;
    }
    outcome.items = MailboxLists::sortedNewestFirst(outcome.items);
    ServerSearchOutcome result = outcome;
    co_return result;
}

QCoro::Task<ServerSearchOutcome> MailboxSearch::_searchAccount(SearchMail search, StoredAccount account,
                                                               QList<MailFolderItem> folders, QString text)
{
    ServerSearchOutcome outcome;
    try {
        const QList<MailSearchHit> hits = co_await search(account, folders, text);
        for (const MailSearchHit &hit : hits)
            outcome.items << UnifiedMailItem(account.email, hit.folder.path(), hit.message);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("server search failed: ") + errorLogTextOf(std::current_exception()));
        outcome.failures << std::current_exception();
    }
    co_return outcome;
}
