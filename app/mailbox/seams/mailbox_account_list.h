#pragma once

#include "foundation/account/stored_account.h"

#include <QList>

// The signed-in accounts as the mailbox's parts see them: a list of values held by its one owner. The views
// ask for the current list and, when they reload, for the owner's list as it is now.
class MailboxAccountList {
public:
    virtual ~MailboxAccountList() = default;

    virtual QList<StoredAccount> currentAccounts() const = 0;
    // Takes the list its owner holds now (when there are any accounts) and gives the list now current.
    virtual QList<StoredAccount> rereadAccounts() = 0;
};
