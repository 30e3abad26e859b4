#pragma once

#include "foundation/account/account_session_status.h"
#include "foundation/account/stored_account.h"

#include <QDateTime>

// A stored account with the status of its session.
struct AccountSession {
    StoredAccount account;
    AccountSessionStatus status = AccountSessionStatus::missingCredentials;

    // The status from the mailbox credentials and the API token's expiry ("expiringSoon" within 24 hours).
    static AccountSession fromAccount(const StoredAccount &account,
                                      const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool operator==(const AccountSession &) const = default;
};
