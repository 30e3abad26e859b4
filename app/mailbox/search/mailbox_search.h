#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/services/imap_results.h"
#include "mailbox/unified_mail_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class AccountMailboxes;

// The servers' answer to one search: the hits of the accounts that answered, newest first, and the
// failure of each account that did not (empty when all answered).
struct ServerSearchOutcome {
    QList<UnifiedMailItem> items;
    QList<std::exception_ptr> failures;
};
class MailboxAccountList;

// The mailbox's side of search: the local search set and the search on the servers. The search screen
// is handed this class; it reads the loaded inboxes and asks the servers through `searchMail`.
class MailboxSearch {
public:
    // One account's server search over these folders (ImapMailService::searchMail).
    using SearchMail =
        std::function<QCoro::Task<QList<MailSearchHit>>(StoredAccount, QList<MailFolderItem>, QString)>;
    // The list the screen shows, for the local search set when nothing is loaded.
    using VisibleItems = std::function<QList<UnifiedMailItem>()>;

    // The references must outlive the search.
    MailboxSearch(const MailboxAccountList &accounts, const AccountMailboxes &mailboxes,
                  SearchMail searchMail, VisibleItems visibleItems);
    ~MailboxSearch();

    // Every loaded inbox message of every account, newest first; when there is none, the visible list.
    QList<UnifiedMailItem> localItems() const;
    // Searches the selectable folders of every account on the server, newest first; a failing account
    // gives nothing (logged). Empty when the search went meanwhile.
    QCoro::Task<QList<UnifiedMailItem>> searchOnServers(QString text);
    // The same search, keeping the failures of the accounts that did not answer, so that the screen can
    // say the search failed and offer it again instead of showing "nothing found".
    QCoro::Task<ServerSearchOutcome> searchAllServers(QString text);

private:
    static QCoro::Task<ServerSearchOutcome> _searchAccount(SearchMail search, StoredAccount account,
                                                           QList<MailFolderItem> folders, QString text);

    const MailboxAccountList &m_accounts;
    const AccountMailboxes &m_mailboxes;
    SearchMail m_searchMail;
    VisibleItems m_visibleItems;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
