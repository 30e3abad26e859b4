/*
 * Builds `StoredAccount` values that point both IMAP and SMTP at the demo provider's mail host.
 * `startTls` switches both protocols between the STARTTLS ports and the implicit-TLS ports,
 * together with their security texts.
 */
#pragma once

#include "foundation/account/stored_account.h"
#include "support/demo_provider_fixture.h"

// Accounts on the demo provider as the sign-in would store them.
namespace ServiceAccounts {

inline StoredAccount demo(const DemoProviderFixture &provider, const QString &email, const QString &password,
                          bool startTls = false)
{
    StoredAccount account;
    account.email = email;
    account.mailPassword = password;
    account.imapHost = provider.mailHost();
    account.imapPort = startTls ? provider.imapPort() : provider.imapsPort();
    // "TLS" is read as STARTTLS and "ssl" as implicit TLS, as the socket type rows in the logic
    // tests show.
    account.imapSecurity = startTls ? QStringLiteral("TLS") : QStringLiteral("ssl");
    account.smtpHost = provider.mailHost();
    account.smtpPort = startTls ? provider.smtpPort() : provider.smtpsPort();
    account.smtpSecurity = startTls ? QStringLiteral("starttls") : QStringLiteral("ssl");
    return account;
}

inline StoredAccount main(const DemoProviderFixture &provider, bool startTls = false)
{
    // Uses the provider's own mailbox credentials.
    return demo(provider, provider.email(), provider.password(), startTls);
}

} // namespace ServiceAccounts
