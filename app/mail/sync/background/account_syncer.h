#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/services/imap_results.h"

#include <QCoroTask>

// The one thing the background scheduler needs from the mail repository: the cache-backed first load of
// an account (folders, inbox, first inbox page). A failure is thrown; a repository that falls back to its
// cache returns the cached mailbox instead.
class AccountSyncer {
public:
    virtual ~AccountSyncer() = default;
    virtual QCoro::Task<MailboxLoadResult> loadInitialMailbox(StoredAccount account) = 0;
};
