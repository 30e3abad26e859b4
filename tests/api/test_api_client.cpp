/*
 * Tests ApiClient against a ScriptedHttpServer that answers queued responses in order and records
 * each request. The tests cover remote settings, which are cached in the secure store and fall
 * back first to the cache and then to built-in defaults. They also cover login parsing and account
 * storage, error texts by kind and language, network errors for a missing or trickling answer,
 * logout, problem reports and the installation id. Each test builds its own Harness, so the
 * stores, the server queue and the recorded requests start empty.
 */
#include "features/auth/login_form_rules.h"
#include "foundation/account/login_result.h"
#include "foundation/api_client.h"
#include "foundation/api_error_text.h"
#include "foundation/api_exception.h"
#include "foundation/api_network_error.h"
#include "foundation/http_exchange.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "support/memory_secure_store.h"
#include "support/scripted_http_server.h"

#include "support/run_task.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// A complete login answer. Ports come both as a string and as a number, and security is given in
// upper case, which login turns into lower case.
constexpr const char *kLoginOk = R"json({"data":{"access_token":"tok","email":"user@example.com",
  "expires_at":"2027-01-01T00:00:00Z","server":{"name":"Vontari","type":"dovecot",
  "imap":{"host":"imap.example.com","port":"993","security":"SSL"},
  "smtp":{"host":"smtp.example.com","port":587,"security":"STARTTLS"}}}})json";

// A client over an in-memory secure store, talking to a scripted server.
struct Harness {
    QTemporaryDir dir;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return dir.path(); }};
    SessionStore store{secure, mirror};
    ScriptedHttpServer server;
    // The members are built in declaration order, so the directory, secure store, mirror and
    // session store already exist when the constructor builds api over them.
    std::unique_ptr<ApiClient> api;

    Harness()
    {
        // Forgets accounts remembered by an earlier harness so that they do not carry over.
        SessionStore::forgetRememberedAccounts();
        AppConfig config;
        config.apiBaseUrl = server.baseUrl() + QStringLiteral("/");
        config.appKey = QStringLiteral("ab").repeated(32);
        config.installationIdPrefix = QStringLiteral("vontari-ins");
        api = std::make_unique<ApiClient>(config, store, secure);
    }
};

// Runs the task and returns the caught exception of the given type. Any other exception passes
// through. If the task finishes without throwing, qFatal stops the whole run.
template <typename Exception, typename Task> Exception expectThrow(Task &&task)
{
    try {
        TestTask::run(std::forward<Task>(task));
    } catch (const Exception &e) {
        return e;
    }
    qFatal("expected exception was not thrown");
}

// ordered_json keeps object keys in document order, so the returned list checks both which fields
// a request body has and the order they come in.
QStringList keysOf(const QByteArray &json)
{
    QStringList keys;
    const Json parsed = Json::parse(json.toStdString());
    for (const auto &item : parsed.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT
private slots:
    void init() { AppText::use(QStringLiteral("en")); }

    // One GET carries the platform query and the app key header, and the result is saved in the
    // secure store under its key.
    void settingsFetchedAndCached()
    {
        Harness h;
        h.server.enqueueJson(200, R"({"data":{"app_title":"Posta","maintenance_mode":1}})");
        const RemoteAppSettings s = TestTask::run(h.api->fetchAppSettings());
        QCOMPARE(s.appTitle, QStringLiteral("Posta"));
        QVERIFY(s.maintenanceMode);
        QVERIFY(!s.loadedFromCache);
        QCOMPARE(h.server.requests.size(), 1);
        QCOMPARE(h.server.requests[0].method, QByteArray("GET"));
        QCOMPARE(h.server.requests[0].target, QByteArray("/api/app/config.php?platform=linux"));
        QCOMPARE(h.server.requests[0].headers.value("x-app-key"), QByteArray("ab").repeated(32));
        QVERIFY(h.secure.values.contains(QStringLiteral("vontari_remote_app_config_v1")));
    }

    // Every row is a bad answer. With nothing cached, it must give the built-in defaults. Once a
    // good fetch has stored settings, it must give the cached ones, and loadedFromCache tells the
    // two cases apart.
    void settingsFallBackToCacheThenDefaults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("503 with html") << 503 << QByteArray("text/html") << QByteArray("<html>down</html>");
        QTest::newRow("200 not json") << 200 << QByteArray("text/plain") << QByteArray("oops");
        QTest::newRow("200 without data")
            << 200 << QByteArray("application/json") << QByteArray(R"({"ok":1})");
        QTest::newRow("200 data not object")
            << 200 << QByteArray("application/json") << QByteArray(R"({"data":[]})");
        QTest::newRow("json array") << 200 << QByteArray("application/json") << QByteArray("[]");
        QTest::newRow("huge body") << 200 << QByteArray("application/json")
                                   << QByteArray(R"({"data":{"x":")") + QByteArray(5 * 1024 * 1024, 'a') +
                                          "\"}}";
    }
    void settingsFallBackToCacheThenDefaults()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        Harness h;
        h.server.enqueue({status, contentType, body});
        RemoteAppSettings s = TestTask::run(h.api->fetchAppSettings());
        QVERIFY(s.sameAs(RemoteAppSettings::builtInDefaults()));
        QVERIFY(!s.loadedFromCache);

        h.server.enqueueJson(200, R"({"data":{"app_title":"Cached title"}})");
        TestTask::run(h.api->fetchAppSettings());
        h.server.enqueue({status, contentType, body});
        s = TestTask::run(h.api->fetchAppSettings());
        QCOMPARE(s.appTitle, QStringLiteral("Cached title"));
        QVERIFY(s.loadedFromCache);
    }

    void settingsWithoutServerUseDefaults()
    {
        Harness h;
        QTcpServer closed;
        // A free port is taken and then released, so the connection is refused. The settings still
        // come back, carrying the default app version.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        AppConfig config = h.api->config();
        config.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close(); // nothing listens there any more
        ApiClient api(config, h.store, h.secure);
        const RemoteAppSettings s = TestTask::run(api.fetchAppSettings());
        QCOMPARE(s.appVersion, QStringLiteral("0.26.1"));
    }

    void loginStoresAccount()
    {
        Harness h;
        h.server.enqueueJson(200, kLoginOk);
        // The typed email is trimmed and lower-cased before it is sent. The port strings become
        // integers, the body keys come in a fixed order, and the device id has 48 characters.
        const LoginResult r =
            TestTask::run(h.api->login(QStringLiteral("  User@Example.COM "), QStringLiteral("pw")));
        QCOMPARE(r.imapPort, 993);
        QCOMPARE(r.imapSecurity, QStringLiteral("ssl"));
        QCOMPARE(r.smtpSecurity, QStringLiteral("starttls"));
        QCOMPARE(r.smtpPort, 587);

        const auto &request = h.server.requests.value(0);
        QCOMPARE(request.target, QByteArray("/api/login.php"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(keysOf(request.body),
                 (QStringList{"email", "password", "device_id", "device_name", "platform", "app_version"}));
        const Json body = Json::parse(request.body.toStdString());
        QCOMPARE(body["email"].get<std::string>(), std::string("user@example.com"));
        QCOMPARE(body["password"].get<std::string>(), std::string("pw"));
        QCOMPARE(body["app_version"].get<std::string>(), std::string("1.0.0+157"));
        QCOMPARE(body["device_id"].get<std::string>().size(), size_t(48));

        // The account is stored with its mail password and token, lastLoginAt is written in UTC,
        // and the account becomes the active one.
        const auto accounts = TestTask::run(h.store.readAccounts());
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts[0].mailPassword, QStringLiteral("pw"));
        QCOMPARE(accounts[0].accessToken, QStringLiteral("tok"));
        QCOMPARE(accounts[0].smtpHost, QStringLiteral("smtp.example.com"));
        QVERIFY(accounts[0].lastLoginAt.endsWith(QLatin1Char('Z')));
        QCOMPARE(TestTask::run(h.store.readActiveEmail()),
                 std::optional<QString>(QStringLiteral("user@example.com")));
    }

    void loginWithoutSmtpAndOtherSpelling()
    {
        Harness h;
        // With no smtp block, SMTP falls back to the IMAP host on port 465 with ssl. An unparsable
        // IMAP port gives 993. The stored email keeps the server's casing, not the typed one.
        h.server.enqueueJson(
            200,
            R"({"data":{"email":"Someone@Example.com","server":{"imap":{"host":"imap.x","port":"x"}}}})");
        const LoginResult r =
            TestTask::run(h.api->login(QStringLiteral("someone@example.com"), QStringLiteral("pw")));
        QCOMPARE(r.smtpHost, QStringLiteral("imap.x"));
        QCOMPARE(r.smtpPort, 465);
        QCOMPARE(r.smtpSecurity, QStringLiteral("ssl"));
        QCOMPARE(r.imapPort, 993); // unparsable
        const auto accounts = TestTask::run(h.store.readAccounts());
        QCOMPARE(accounts.value(0).email, QStringLiteral("Someone@Example.com"));
    }

    // Rows of kind "api" expect an ApiException whose text comes from ApiErrorText. Rows of kind
    // "format" expect a LoginFormatError whose missing part is named by LoginFormRules. A numeric
    // error value is shown as its digits.
    void loginFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        QTest::newRow("401 with error")
            << 401 << QByteArray(R"({"error":"Fjalëkalim i gabuar"})") << "Fjalëkalim i gabuar"
            << "api";
        QTest::newRow("401 without error") << 401 << QByteArray(R"({})") << "Sign-in failed."
                                           << "api";
        QTest::newRow("error as number") << 500 << QByteArray(R"({"error":42})") << "42"
                                         << "api";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "The server returned an invalid response."
                                  << "api";
        QTest::newRow("no data") << 200 << QByteArray(R"({"ok":true})") << "Login response data mungon."
                                 << "format";
        QTest::newRow("no server") << 200 << QByteArray(R"({"data":{}})") << "Server data mungon."
                                   << "format";
        QTest::newRow("no imap") << 200 << QByteArray(R"({"data":{"server":{"smtp":{}}}})")
                                 << "IMAP configuration mungon."
                                 << "format";
        QTest::newRow("no credentials to store")
            << 200 << QByteArray(R"({"data":{"email":"a@b.c","server":{"imap":{}}}})")
            << "The account was verified but could not be saved on this device."
            << "api";
    }
    void loginFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        Harness h;
        h.server.enqueueJson(status, body);
        auto task = h.api->login(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        if (kind == QLatin1String("api")) {
            const ApiException e = expectThrow<ApiException>(std::move(task));
            QCOMPARE(ApiErrorText::of(e.error()), message);
        } else {
            const LoginFormatError e = expectThrow<LoginFormatError>(std::move(task));
            QCOMPARE(LoginFormRules::missingPartText(e.part()), message);
        }
    }

    void loginErrorsInAlbanian()
    {
        Harness h;
        // The language is switched after the harness is built. A refused sign-in still maps to
        // signInRefused, its text comes in the chosen language, and the HTTP status is kept.
        AppText::use(QStringLiteral("sq"));
        h.server.enqueueJson(401, "{}");
        const ApiException e =
            expectThrow<ApiException>(h.api->login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QCOMPARE(e.error().kind, ApiError::Kind::signInRefused);
        QCOMPARE(ApiErrorText::of(e.error()), QStringLiteral("Login-i dështoi."));
        QCOMPARE(e.statusCode(), 401);
    }

    void loginWithoutAnswerIsANetworkError()
    {
        Harness h;
        // Qt resends a request once when the connection closes before any answer.
        h.server.enqueue({200, "", "", false, true});
        h.server.enqueue({200, "", "", false, true});
        expectThrow<ApiNetworkError>(h.api->login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    }

    // A server that keeps sending a byte now and then is cut off at the time limit; the cut answer is a
    // network error, not an invalid answer.
    void tricklingAnswerEndsAtTheTimeLimit()
    {
        ScriptedHttpServer server;
        ScriptedHttpServer::Response trickling;
        trickling.trickle = true;
        server.enqueue(trickling);
        QNetworkAccessManager network;
        HttpExchange exchange(network, QString());
        const QUrl url(server.baseUrl() + QStringLiteral("/slow"));
        // The last argument is the time limit the trickling answer runs past.
        expectThrow<ApiNetworkError>(exchange.get(url, {}, 600));
    }

    void logoutSendsTokenAndRemovesAccount()
    {
        Harness h;
        h.server.enqueueJson(200, kLoginOk);
        TestTask::run(h.api->login(QStringLiteral("user@example.com"), QStringLiteral("pw")));
        StoredAccount account = TestTask::run(h.store.readAccounts()).value(0);
        // The server fails the logout, yet the bearer token was still sent and the account is
        // still removed.
        h.server.enqueue({500, "text/html", "<html>"});
        TestTask::run(h.api->logoutAccount(account));
        QCOMPARE(h.server.requests.last().target, QByteArray("/api/logout.php"));
        QCOMPARE(h.server.requests.last().headers.value("authorization"), QByteArray("Bearer tok"));
        QVERIFY(TestTask::run(h.store.readAccounts()).isEmpty());

        // Without a token nothing is sent, the account still goes.
        const int sent = h.server.requests.size();
        account.accessToken.clear();
        TestTask::run(h.api->logoutAccount(account));
        QCOMPARE(h.server.requests.size(), sent);
    }

    // reportProblem returns the server's reference, or an empty string when there is none. Only a
    // boolean true counts as "ok", so the string "true" gives reportNotSent. The installation_id
    // is derived from the configured prefix and the stored device id.
    void problemReport()
    {
        Harness h;
        h.server.enqueueJson(200, R"({"ok":true,"reference":"R-17"})");
        QCOMPARE(TestTask::run(h.api->reportProblem(QStringLiteral("Linux Desktop"), QStringLiteral("Help"))),
                 QStringLiteral("R-17"));
        const auto &request = h.server.requests.value(0);
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        QCOMPARE(keysOf(request.body),
                 (QStringList{"platform", "installation_id", "app_version", "severity", "module",
                              "error_type", "message", "screen", "device_name", "locale"}));
        const Json body = Json::parse(request.body.toStdString());
        const QString deviceId = TestTask::run(h.store.getOrCreateDeviceId());
        QCOMPARE(QString::fromStdString(body["installation_id"].get<std::string>()),
                 ApiClient::installationId(QStringLiteral("vontari-ins"), deviceId));
        QCOMPARE(body["locale"].get<std::string>(), std::string("en"));

        h.server.enqueueJson(200, R"({"ok":true})");
        QCOMPARE(TestTask::run(h.api->reportProblem(QStringLiteral("d"), QStringLiteral("m"))), QString());

        h.server.enqueueJson(200, R"({"ok":"true"})");
        const ApiException e =
            expectThrow<ApiException>(h.api->reportProblem(QStringLiteral("d"), QStringLiteral("m")));
        QCOMPARE(e.error().kind, ApiError::Kind::reportNotSent);
        QCOMPARE(ApiErrorText::of(e.error()), QStringLiteral("The report could not be sent."));
    }

    // Even with an empty prefix and an empty device id, the id is a fixed 64-character lowercase
    // hex digest.
    void installationIdIsSha256Hex()
    {
        QCOMPARE(ApiClient::installationId(QString(), QString()),
                 QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    }
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
