#pragma once

#include "foundation/account/stored_account.h"
#include "support/demo_provider_fixture.h"

#include <QString>

// The demo provider (Dovecot with IMAPS on loopback) for a benchmark, with one extra user whose mailbox the
// benchmark fills itself. The provider finds its scripts through VONTARI_SOURCE_DIR, which defaults to the
// source tree this program was built from.
class BenchProvider {
public:
    // Starts the provider with `user` (local part) as the first extra user. False with a message on stderr.
    bool start(const QString &user);

    DemoProviderFixture &fixture() { return m_provider; }
    QString email() const { return m_provider.value(QStringLiteral("USER_1_EMAIL")); }
    QString password() const { return m_provider.value(QStringLiteral("USER_1_PASSWORD")); }
    // The user's Maildir on disk (INBOX is its root).
    QString maildir() const;
    // The user's account over IMAPS.
    StoredAccount account() const;

private:
    DemoProviderFixture m_provider;
    QString m_user;
};
