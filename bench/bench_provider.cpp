/*
 * Wraps the demo provider fixture for a benchmark: start names the source tree and adds one user,
 * then maildir and account derive that user's path and settings from values the fixture reports.
 */
#include "bench_provider.h"

#include <cstdio>

bool BenchProvider::start(const QString &user)
{
    // Only filled in when unset, so a value from the caller's environment wins.
    if (qEnvironmentVariableIsEmpty("VONTARI_SOURCE_DIR"))
        qputenv("VONTARI_SOURCE_DIR", QByteArray(VONTARI_BENCH_SOURCE_DIR));
    m_user = user;
    const QStringList extra{QStringLiteral("--users"), user};
    if (!m_provider.start(12, extra)) {
        std::fprintf(stderr, "demo provider: %s\n", qPrintable(m_provider.errorString()));
        return false;
    }
    return true;
}

QString BenchProvider::maildir() const
{
    const QString email = this->email();
    // For "bench@host" this gives stateDir/mail/host/bench/Maildir.
    const QString local = email.section(QLatin1Char('@'), 0, 0);
    const QString domain = email.section(QLatin1Char('@'), 1);
    return m_provider.stateDir() + QStringLiteral("/mail/") + domain + QLatin1Char('/') + local +
           QStringLiteral("/Maildir");
}

StoredAccount BenchProvider::account() const
{
    StoredAccount account;
    account.email = email();
    account.mailPassword = password();
    account.imapHost = m_provider.mailHost();
    account.imapPort = m_provider.imapsPort();
    // "ssl" is neither starttls/tls nor plain/none, so mailSocketTypeFor turns it into implicit
    // TLS.
    account.imapSecurity = QStringLiteral("ssl");
    account.smtpHost = m_provider.mailHost();
    account.smtpPort = m_provider.smtpsPort();
    account.smtpSecurity = QStringLiteral("ssl");
    return account;
}
