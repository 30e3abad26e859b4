/*
 * Exercises the provisioning client end to end against a locally started demo provider, whose
 * settings and injected faults each case changes. One client, session store and account mirror are
 * built once in initTestCase, over a temporary folder and an in-memory secure store, and every
 * case shares them. Settings fetched by an earlier case are therefore the cache a later case falls
 * back to. Before each case, init clears the provider's faults, resets its settings and switches
 * the app texts to English. The cases cover fetching settings, falling back to the cache, signing
 * in, reporting a problem and the running app's gate following maintenance mode.
 */
#include "features/shell/vontari_mail_app.h"
#include "foundation/account/account_engine.h"
#include "foundation/api_client.h"
#include "foundation/api_error_text.h"
#include "foundation/api_exception.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The provisioning client against the local demo provider: real HTTPS with the test CA, real settings,
// real sign-in against the mail server's users, and the provider's deliberate faults.
class TestApiClientProvider : public QObject {
    Q_OBJECT

    DemoProviderFixture provider;
    // The account mirror writes under this folder, which is deleted when the test object is
    // destroyed.
    QTemporaryDir dir;
    MemorySecureStore secure;
    // These are built in initTestCase rather than here because the client needs the started
    // provider's address. They are declared in dependency order (mirror, store, client), so
    // destruction removes the client before the store and the store before the mirror it refers
    // to.
    std::unique_ptr<AccountMirror> mirror;
    std::unique_ptr<SessionStore> store;
    std::unique_ptr<ApiClient> api;

private slots:
    void initTestCase()
    {
        // A failed start stops the whole test with the fixture's own error text.
        QVERIFY2(provider.start(12), qPrintable(provider.errorString()));
        mirror = std::make_unique<AccountMirror>([this] { return dir.path(); });
        store = std::make_unique<SessionStore>(secure, *mirror);
        AppConfig config;
        // The base URL, app key and extra CA file all come from the running provider, so HTTPS is
        // verified against the provider's test CA.
        config.apiBaseUrl = provider.apiBaseUrl().toString();
        config.appKey = provider.appKey();
        config.extraCaCerts = provider.caFile();
        config.installationIdPrefix = QStringLiteral("vontari-ins");
        api = std::make_unique<ApiClient>(config, *store, secure);
    }

    void init()
    {
        // Faults and settings from one case must not change the next case's answers. The settings
        // cache kept in the shared store is deliberately left as it is.
        QVERIFY(provider.clearFaults());
        QVERIFY(provider.resetSettings());
        AppText::use(QStringLiteral("en"));
    }

    void settingsChangesAndFaults()
    {
        // maintenance_mode is sent as the integer 1, and the client must still read it as true.
        QVERIFY(provider.mergeSettings({{QStringLiteral("app_title"), QStringLiteral("Posta Demo")},
                                        {QStringLiteral("maintenance_mode"), 1}}));
        RemoteAppSettings s = TestTask::run(api->fetchAppSettings());
        QCOMPARE(s.appTitle, QStringLiteral("Posta Demo"));
        QVERIFY(s.maintenanceMode);
        // These settings came straight from the server, not from the cache.
        QVERIFY(!s.loadedFromCache);

        // A forced 503 makes the fetch fall back to the settings cached by the previous call, so
        // the title set above still shows.
        QVERIFY(provider.addFault(
            {{QStringLiteral("mode"), QStringLiteral("status")}, {QStringLiteral("status"), 503}}));
        s = TestTask::run(api->fetchAppSettings());
        QVERIFY(s.loadedFromCache);
        QCOMPARE(s.appTitle, QStringLiteral("Posta Demo"));

        // A body that is not JSON is treated like a failing status: the cached settings are
        // returned again.
        QVERIFY(provider.addFault({{QStringLiteral("mode"), QStringLiteral("not_json")}}));
        s = TestTask::run(api->fetchAppSettings());
        QVERIFY(s.loadedFromCache);
    }

    // A provider that answers after the 12-second limit counts as no answer: the cached settings serve.
    void slowAnswerFallsBackToTheCache()
    {
        TestTask::run(api->fetchAppSettings()); // fills the cache
        QVERIFY(provider.addFault(
            {{QStringLiteral("mode"), QStringLiteral("slow")}, {QStringLiteral("delay"), 20}}));
        // The task wait is raised to 60000 ms so that the client's own time limit, not the harness
        // timeout, ends the request.
        const RemoteAppSettings s = TestTask::run(api->fetchAppSettings(), 60000);
        QVERIFY(s.loadedFromCache);
    }

    void wrongKeyFallsBack()
    {
        AppConfig config = api->config();
        // Copies the working config and changes only the app key, so this second client shares the
        // same store and cache.
        config.appKey = QStringLiteral("00").repeated(32);
        ApiClient wrongKey(config, *store, secure);
        const RemoteAppSettings s = TestTask::run(wrongKey.fetchAppSettings());
        // Either outcome passes: cached settings if an earlier case filled the shared cache,
        // otherwise the built-in defaults.
        QVERIFY(s.loadedFromCache || s.sameAs(RemoteAppSettings::builtInDefaults()));
    }

    void signInAndWrongPassword()
    {
        // The address is sent in upper case. The result carries the provider's spelling, so the
        // stored email comes from the answer, not from the typed text.
        const LoginResult r = TestTask::run(api->login(provider.email().toUpper(), provider.password()));
        QCOMPARE(r.email, provider.email());
        QVERIFY(!r.accessToken.isEmpty());
        QCOMPARE(r.imapPort, int(provider.imapsPort()));
        const auto accounts = TestTask::run(store->readAccounts());
        QCOMPARE(accounts.size(), 1);
        // The stored mail password is the one the user typed.
        QCOMPARE(accounts[0].mailPassword, provider.password());

        try {
            TestTask::run(api->login(provider.email(), QStringLiteral("not the password")));
            QFAIL("a wrong password was accepted");
        } catch (const ApiException &e) {
            // A refused sign-in surfaces as an ApiException with status 401 and kind
            // signInRefused.
            QCOMPARE(e.statusCode(), 401);
            QCOMPARE(e.error().kind, ApiError::Kind::signInRefused);
            QVERIFY(!ApiErrorText::of(e.error()).isEmpty());
            // Comparing against the generic fallback text proves that the server's message is
            // passed through.
            QVERIFY(ApiErrorText::of(e.error()) !=
                    QStringLiteral("Sign-in failed.")); // the server's own text
        }
    }

    void problemReportHasReference()
    {
        const QString reference =
            TestTask::run(api->reportProblem(QStringLiteral("Linux Desktop"), QStringLiteral("Nuk hapet")));
        // Only the presence of a reference is checked, not its format.
        QVERIFY(!reference.isEmpty());
    }

    // The running root follows the provider within one refresh: maintenance on, then off again.
    void rootFollowsMaintenance()
    {
        AccountEngine accounts(*store);
        // The full app runs over the shared store and client, so it sees the provider settings
        // this case changes.
        VontariMailApp app(*store, *api, accounts, QStringLiteral("en"));
        app.start();
        // QTRY polls until start-up loading finishes, because the gate is only meaningful after
        // that.
        QTRY_VERIFY(!app.loading());
        // The gate is recorded before maintenance so it can be checked again after maintenance
        // ends.
        const QString before = app.gate();
        QVERIFY(provider.mergeSettings({{QStringLiteral("maintenance_mode"), true}}));
        // An explicit refresh is needed; merging settings on the provider alone does not reach the
        // app.
        TestTask::run(app.refreshRemoteSettings());
        QCOMPARE(app.gate(), QStringLiteral("maintenance"));
        QVERIFY(provider.mergeSettings({{QStringLiteral("maintenance_mode"), false}}));
        app.didChangeAppLifecycleState(Qt::ApplicationActive); // a return to the foreground refreshes
        // QTRY is used because the refresh triggered by the lifecycle change finishes
        // asynchronously.
        QTRY_COMPARE(app.gate(), before);
    }
};

// No windows are opened, so a GUI-less test main is enough.
QTEST_GUILESS_MAIN(TestApiClientProvider)
#include "test_api_client_provider.moc"
