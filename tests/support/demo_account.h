#pragma once

#include "foundation/account/stored_account.h"
#include "support/demo_provider_fixture.h"

// An account of the demo provider as the mail layers keep it after a sign-in: IMAPS and SMTPS on the
// provider's mail host with a placeholder API token, for the given address and password (the provider's
// demo user when they are left out).
inline StoredAccount demoStoredAccount(const DemoProviderFixture &provider, const QString &email = {},
                                       const QString &password = {})
{
    StoredAccount account;
    account.email = email.isEmpty() ? provider.email() : email;
    account.accessToken = QStringLiteral("token");
    account.mailPassword = email.isEmpty() ? provider.password() : password;
    account.imapHost = provider.mailHost();
    account.imapPort = provider.imapsPort();
    account.imapSecurity = QStringLiteral("ssl");
    account.smtpHost = provider.mailHost();
    account.smtpPort = provider.smtpsPort();
    account.smtpSecurity = QStringLiteral("ssl");
    return account;
}
