#pragma once

#include "foundation/account/stored_account.h"

#include <QCoroTask>
#include <QList>

// The signed-in accounts as the mailbox's parts see them: a list of values held by its one owner. The views
// ask for the current list and, when they reload, for a fresh read of the stored one.
class MailboxAccountList {
public:
    virtual ~MailboxAccountList() = default;

    virtual QList<StoredAccount> currentAccounts() const = 0;
    // Reads the stored accounts again and takes them when there are any; gives the list now current.
    virtual QCoro::Task<QList<StoredAccount>> rereadAccounts() = 0;
};
