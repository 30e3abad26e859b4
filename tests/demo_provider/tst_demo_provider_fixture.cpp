// Starts the demo provider through DemoProviderFixture and proves what later C++ tests rely on:
// the printed values, TLS to IMAPS verified against the test CA, and settings changed at run time.
#include "support/demo_provider_fixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTest>

// One demo provider is started in initTestCase and stopped in cleanupTestCase, and every slot in
// between uses it.
class TstDemoProviderFixture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printedValues();
    void imapsVerifiedAgainstTheTestCa();
    void imapsRefusedWithoutTheTestCa();
    void settingsChangeShowsOnNextRequest();
    void cleanupTestCase();

private:
    // Fetches the app config from the provider's API and returns its data object.
    QJsonObject fetchConfig();
    DemoProviderFixture m_provider;
};

void TstDemoProviderFixture::initTestCase()
{
    // If the provider cannot start, the case stops with its error text.
    QVERIFY2(m_provider.start(5), qPrintable(m_provider.errorString()));
}

void TstDemoProviderFixture::printedValues()
{
    // The API is served over HTTPS on loopback at some port.
    QVERIFY(QRegularExpression(QStringLiteral("^https://127\\.0\\.0\\.1:\\d+$"))
                .match(m_provider.apiBaseUrl().toString())
                .hasMatch());
    // The app key is 64 lower-case hex characters.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(m_provider.appKey()).hasMatch());
    QVERIFY(QFileInfo(m_provider.caFile()).isFile());
    // The CA file holds one certificate.
    QCOMPARE(m_provider.caCertificates().size(), 1);
    QVERIFY(m_provider.email().contains(QLatin1Char('@')));
    QVERIFY(!m_provider.password().isEmpty());
    QVERIFY(m_provider.secondEmail() != m_provider.email());
    QCOMPARE(m_provider.mailHost(), QStringLiteral("127.0.0.1"));
    QVERIFY(m_provider.imapsPort() > 0);
    QVERIFY(m_provider.imapPort() > 0);
    QVERIFY(m_provider.smtpsPort() > 0);
    QVERIFY(m_provider.smtpPort() > 0);
    QVERIFY(QFileInfo(m_provider.settingsFile()).isFile());
    // The client environment passes the same app key to the app.
    QCOMPARE(m_provider.clientEnvironment().value(QStringLiteral("VONTARI_APP_KEY")), m_provider.appKey());
}

void TstDemoProviderFixture::imapsVerifiedAgainstTheTestCa()
{
    QSslSocket socket;
    // Uses the fixture's SSL configuration, which carries the test CA the server certificate is
    // checked against.
    socket.setSslConfiguration(m_provider.sslConfiguration());
    QSignalSpy encrypted(&socket, &QSslSocket::encrypted);
    socket.connectToHostEncrypted(m_provider.mailHost(), m_provider.imapsPort());
    // Fails with the socket's error text if the handshake does not finish within 15 seconds.
    QVERIFY2(encrypted.wait(15000), qPrintable(socket.errorString()));
    QVERIFY(socket.sslHandshakeErrors().isEmpty());
    // Waits for the server greeting, which must start with "* OK".
    QTRY_VERIFY_WITH_TIMEOUT(socket.canReadLine(), 15000);
    QVERIFY(socket.readLine().startsWith("* OK"));
    // Ends the IMAP session before disconnecting.
    socket.write("a1 LOGOUT\r\n");
    socket.disconnectFromHost();
}

void TstDemoProviderFixture::imapsRefusedWithoutTheTestCa()
{
    QSslSocket socket;
    // With the default configuration the test CA is not trusted, so the handshake reports SSL
    // errors; they are not ignored, so the socket never becomes encrypted.
    QSignalSpy errors(&socket, &QSslSocket::sslErrors);
    socket.connectToHostEncrypted(m_provider.mailHost(), m_provider.imapsPort());
    QVERIFY(errors.wait(15000));
    QVERIFY(!socket.isEncrypted());
}

QJsonObject TstDemoProviderFixture::fetchConfig()
{
    QNetworkAccessManager manager;
    QUrl url = m_provider.apiBaseUrl();
    url.setPath(QStringLiteral("/api/app/config.php"));
    url.setQuery(QStringLiteral("platform=windows"));
    QNetworkRequest request(url);
    request.setSslConfiguration(m_provider.sslConfiguration());
    request.setRawHeader("X-App-Key", m_provider.appKey().toLatin1());
    // The reply is owned here and deleted when the function returns.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished emitted its signal before the spy existed, so only an
    // unfinished one is waited on; a timeout returns an empty object.
    if (!reply->isFinished() && !finished.wait(15000))
        return {};
    // Returns an empty object when the body is not JSON or has no data object.
    return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject();
}

void TstDemoProviderFixture::settingsChangeShowsOnNextRequest()
{
    // The default title must show before any settings change.
    QCOMPARE(fetchConfig().value(QStringLiteral("app_title")).toString(), QStringLiteral("Vontari Mail"));
    // The merged settings must show on the very next request, without restarting the provider.
    QVERIFY2(m_provider.mergeSettings({{QStringLiteral("app_title"), QStringLiteral("Vontari Provë")},
                                       {QStringLiteral("force_update"), true}}),
             qPrintable(m_provider.errorString()));
    const QJsonObject changed = fetchConfig();
    QCOMPARE(changed.value(QStringLiteral("app_title")).toString(), QStringLiteral("Vontari Provë"));
    QCOMPARE(changed.value(QStringLiteral("force_update")).toBool(), true);
    // Restores the defaults, and the check after it confirms the title is back.
    QVERIFY(m_provider.resetSettings());
    QCOMPARE(fetchConfig().value(QStringLiteral("app_title")).toString(), QStringLiteral("Vontari Mail"));
}

void TstDemoProviderFixture::cleanupTestCase()
{
    m_provider.stop();
    // After stop, the fixture must report that the provider is not running.
    QVERIFY(!m_provider.isRunning());
}

QTEST_GUILESS_MAIN(TstDemoProviderFixture)
#include "tst_demo_provider_fixture.moc"
