#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// Runs tools/demo-provider (Dovecot, SMTP submission and the provisioning API on loopback) for one test
// binary. start() blocks until the provider printed READY; the destructor stops it (SIGTERM, then SIGKILL).
class DemoProviderFixture {
public:
    DemoProviderFixture() = default;
    ~DemoProviderFixture();
    DemoProviderFixture(const DemoProviderFixture &) = delete;
    DemoProviderFixture &operator=(const DemoProviderFixture &) = delete;

    // Starts the provider with a demo mailbox of `messages` messages. False on failure; errorString()
    // then says why and carries the provider's stderr.
    bool start(int messages = 20, const QStringList &extraArguments = {}, int readyTimeoutMs = 120000);
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }

    // Every KEY=VALUE line printed before READY.
    QString value(const QString &key) const { return m_values.value(key); }
    QHash<QString, QString> values() const { return m_values; }

    QUrl apiBaseUrl() const { return QUrl(value(QStringLiteral("VONTARI_API_BASE_URL"))); }
    QString appKey() const { return value(QStringLiteral("VONTARI_APP_KEY")); }
    QString caFile() const { return value(QStringLiteral("VONTARI_EXTRA_CA_CERTS")); }
    QString email() const { return value(QStringLiteral("DEMO_EMAIL")); }
    QString password() const { return value(QStringLiteral("DEMO_PASSWORD")); }
    QString secondEmail() const { return value(QStringLiteral("DEMO2_EMAIL")); }
    QString secondPassword() const { return value(QStringLiteral("DEMO2_PASSWORD")); }
    QString legacyEmail() const { return value(QStringLiteral("LEGACY_EMAIL")); }
    QString legacyPassword() const { return value(QStringLiteral("LEGACY_PASSWORD")); }
    QString mailHost() const { return value(QStringLiteral("MAIL_HOST")); }
    quint16 imapsPort() const { return port(QStringLiteral("IMAPS_PORT")); }
    quint16 imapPort() const { return port(QStringLiteral("IMAP_PORT")); }
    quint16 smtpsPort() const { return port(QStringLiteral("SMTPS_PORT")); }
    quint16 smtpPort() const { return port(QStringLiteral("SMTP_PORT")); }
    QString settingsFile() const { return value(QStringLiteral("SETTINGS_FILE")); }
    QString stateDir() const { return value(QStringLiteral("STATE_DIR")); }

    // The environment a client under test needs to talk to this provider.
    QHash<QString, QString> clientEnvironment() const;

    QList<QSslCertificate> caCertificates() const;
    // The default configuration plus the test CA: what a client with VONTARI_EXTRA_CA_CERTS trusts.
    QSslConfiguration sslConfiguration() const;

    // Merges `patch` into the served settings (objects member by member, null removes a member);
    // the next settings request sees it.
    bool mergeSettings(const QJsonObject &patch);
    // Back to the provider's default settings.
    bool resetSettings();
    // Arms a deliberate fault, e.g. {"path": "/api/app/config.php", "mode": "status", "status": 503}
    // (see tools/demo-provider/README.md); clearFaults() disarms all.
    bool addFault(const QJsonObject &fault);
    bool clearFaults();

    // One request to a control endpoint under /demo/ with the application key (a query may follow the path
    // after "?"); the JSON answer goes to `answer` when given.
    bool control(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                 QJsonObject *answer = nullptr);

private:
    quint16 port(const QString &key) const { return static_cast<quint16>(value(key).toUInt()); }
    QString stderrText() const;
    bool readUntilReady(int timeoutMs);

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_logDir;
    QHash<QString, QString> m_values;
    QString m_error;
};
