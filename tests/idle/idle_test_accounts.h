#pragma once

#include "foundation/account/stored_account.h"

#include <QString>

// Accounts pointing at a loopback server without TLS (scripted servers) or with it (the demo provider).
namespace IdleTestAccounts {

inline StoredAccount plain(const QString &email, quint16 port)
{
    StoredAccount account;
    account.email = email;
    account.mailPassword = QStringLiteral("secret");
    account.imapHost = QStringLiteral("127.0.0.1");
    account.imapPort = port;
    account.imapSecurity = QStringLiteral("plain");
    return account;
}

} // namespace IdleTestAccounts
