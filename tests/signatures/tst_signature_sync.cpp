// The signature sync against the demo provider's real endpoint: the later change wins in both directions,
// an expired token is renewed by exactly one sign-in, and every failure of the server leaves the signature
// on this device as it was, with the failure as a value.
#include "foundation/account/stored_account.h"
#include "foundation/api_client.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "foundation/storage/iso_date_time.h"
#include "mailbox/signatures/signature_editor.h"
#include "mailbox/signatures/signature_sync.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using TestTask::run;
using Kind = SignatureSyncError::Kind;

// Registers the error kind as a metatype so QTest can carry it in a data column, as
// failuresKeepTheLocalSignature_data does.
Q_DECLARE_METATYPE(SignatureSyncError::Kind)

namespace {

// Dereferences the parsed value directly, so it is used only with the literal ISO stamps the tests
// spell out.
QDateTime utc(const QString &text)
{
    return *IsoDateTime::parse(text);
}

} // namespace

// One demo provider runs for the whole binary, and the session store, API client and sync built in
// initTestCase are shared by every test slot. Server and local signatures therefore carry over
// from one test to the next, so each test first sets the state it depends on. Slots run in
// declaration order, and refusedSignInGivesUp signs in again at its end because the tests after it
// need a working token.
class TestSignatureSync : public QObject {
    Q_OBJECT

    DemoProviderFixture provider;
    // Root directory of the account mirror, handed to it through a lambda in initTestCase.
    QTemporaryDir dir;
    // In-memory secure store shared by SessionStore and ApiClient; setLocal and
    // editorWithoutSyncStoresLocally also reach into it by key.
    MemorySecureStore secure;
    std::unique_ptr<AccountMirror> mirror;
    std::unique_ptr<SessionStore> store;
    std::unique_ptr<ApiClient> api;
    // Configured once in initTestCase; the failure test builds its own instance with a shorter
    // timeout.
    std::unique_ptr<SignatureSync> sync;

    QString drita() const { return provider.secondEmail(); }
    QString legacy() const { return provider.legacyEmail(); }

    // Reads the provider's own copy of the signature through a control endpoint and returns its
    // "data" object. On any failure it returns an empty object, so value("text") then reads as an
    // empty string.
    QJsonObject serverRecord(const QString &address)
    {
        QJsonObject answer;
        if (!provider.control("GET", QStringLiteral("/demo/signature?email=") + address, {}, &answer))
            return {};
        return answer.value(QStringLiteral("data")).toObject();
    }
    // updatedAt is a QJsonValue rather than a time so that pull_data can send null and an
    // unreadable string as well as real stamps.
    bool setServer(const QString &address, const QString &text, const QString &html,
                   const QJsonValue &updatedAt)
    {
        return provider.control("POST", QStringLiteral("/demo/signature"),
                                {{QStringLiteral("email"), address},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("html"), html},
                                 {QStringLiteral("updated_at"), updatedAt}});
    }
    // An empty time removes the change stamp by its secure-store key instead of saving one, so the
    // sync sees a local signature that has no change time at all.
    void setLocal(const QString &address, const QString &text, const QString &html, const QString &time)
    {
        run(store->saveSignature(address, text));
        run(store->saveSignatureHtml(address, html));
        if (time.isEmpty())
            run(secure.remove(QStringLiteral("signature_") + StoredAccount::identityOf(address) +
                              QStringLiteral("_updated")));
        else
            run(store->saveSignatureUpdatedAt(address, utc(time)));
    }
    QString localText(const QString &address) { return run(store->readSignature(address)); }
    QString localHtml(const QString &address) { return run(store->readSignatureHtml(address)); }
    std::optional<QDateTime> localTime(const QString &address)
    {
        // nullopt when no change stamp is stored for the address.
        return run(store->readSignatureUpdatedAt(address));
    }
    // Matches on identityOf rather than the raw address, so spelling differences that identityOf
    // folds together still find the account; the callers dereference the result without checking
    // it.
    std::optional<StoredAccount> account(const QString &address)
    {
        for (const StoredAccount &a : run(store->readAccounts())) {
            if (a.identity() == StoredAccount::identityOf(address))
                return a;
        }
        return std::nullopt;
    }
    // How many API tokens the provider knows for the account (every sign-in makes one); all expire.
    int expireTokens(const QString &address)
    {
        QJsonObject answer;
        if (!provider.control("POST", QStringLiteral("/demo/tokens/expire"),
                              {{QStringLiteral("email"), address}}, &answer))
            return -1;
        // -1 covers both a failed control request and an answer without an "expired" number, and
        // the callers' ">= 1" checks reject it.
        return answer.value(QStringLiteral("expired")).toInt(-1);
    }

private slots:
    // Both demo accounts sign in before the sync is built, so each stored account has a token and
    // mail password. configure() is called only on this shared sync;
    // editorWithoutSyncStoresLocally relies on a second, unconfigured instance.
    void initTestCase()
    {
        QVERIFY2(provider.start(5), qPrintable(provider.errorString()));
        mirror = std::make_unique<AccountMirror>([this] { return dir.path(); });
        store = std::make_unique<SessionStore>(secure, *mirror);
        AppConfig config;
        config.apiBaseUrl = provider.apiBaseUrl().toString();
        config.appKey = provider.appKey();
        config.extraCaCerts = provider.caFile();
        config.installationIdPrefix = QStringLiteral("vontari-ins");
        api = std::make_unique<ApiClient>(config, *store, secure);
        run(api->login(legacy(), provider.legacyPassword()));
        run(api->login(drita(), provider.secondPassword()));
        sync = std::make_unique<SignatureSync>(*api, *store);
        sync->configure();
    }
    // Fails the test if the faults cannot be disarmed, so a fault armed in one data row never
    // reaches the next test.
    void cleanup() { QVERIFY(provider.clearFaults()); }

    // Before the sync is configured the editor keeps signatures here only, stamped with the save's time;
    // saving both fields empty removes them.
    void editorWithoutSyncStoresLocally()
    {
        // Left unconfigured, so the editor must keep the save on this device. The fixed clock lets
        // the stored stamp be compared exactly with now.
        SignatureSync unconfigured(*api, *store);
        const QDateTime now = utc(QStringLiteral("2026-03-04T05:06:07.000Z"));
        SignatureEditor editor(*store, &unconfigured, [now] { return now; });
        // The server is given a different text first, so the check after the save shows that
        // nothing was sent.
        QVERIFY(setServer(legacy(), QStringLiteral("Server"), QString(), QJsonValue::Null));
        // With the text left empty, the plain text is expected to come from the HTML, the <br>
        // becoming a newline: "<b>Ana</b><br>Vontari" gives "Ana\nVontari".
        SignatureSaveResult saved =
            run(editor.save(legacy(), QString(), QStringLiteral("<b>Ana</b><br>Vontari")));
        QVERIFY(saved.storedLocally);
        QVERIFY(!saved.error);
        QCOMPARE(localText(legacy()), QStringLiteral("Ana\nVontari"));
        QCOMPARE(localHtml(legacy()), QStringLiteral("<b>Ana</b><br>Vontari"));
        QCOMPARE(localTime(legacy()), std::optional<QDateTime>(now));
        QCOMPARE(serverRecord(legacy()).value(QStringLiteral("text")).toString(), QStringLiteral("Server"));
        QCOMPARE(run(editor.load(legacy())),
                 (SignatureDraft{QStringLiteral("Ana\nVontari"), QStringLiteral("<b>Ana</b><br>Vontari")}));

        // A text of one space with empty HTML counts as both fields empty, and both secure-store
        // entries are expected to be gone afterwards.
        saved = run(editor.save(legacy(), QStringLiteral(" "), QString()));
        QVERIFY(saved.storedLocally);
        QVERIFY(!secure.contains(QStringLiteral("signature_") + legacy()));
        QVERIFY(!secure.contains(QStringLiteral("signature_") + legacy() + QStringLiteral("_html")));
    }

    // The rule these rows pin down is that the later stamp wins. With no local stamp the server's
    // copy is taken, and a missing or unreadable server stamp lets the local copy be sent. Equal
    // stamps move nothing, and nothing at all happens when both sides are empty. For example, in
    // "server later" the server's June stamp beats the local January one, so the local text
    // becomes "Server" with changed true and pushed false.
    void pull_data()
    {
        QTest::addColumn<QJsonValue>("serverTime");
        QTest::addColumn<QString>("serverText");
        QTest::addColumn<QString>("localTimeText"); // "" for none
        QTest::addColumn<QString>("localTextBefore");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("localAfter");
        QTest::addColumn<QString>("serverAfter");

        const QJsonValue early(QStringLiteral("2026-01-01T08:00:00.000Z"));
        const QJsonValue late(QStringLiteral("2026-06-01T08:00:00.000Z"));
        QTest::newRow("server later: taken") << late << "Server"
                                             << "2026-01-01T08:00:00.000Z"
                                             << "Local" << true << false << "Server"
                                             << "Server";
        QTest::newRow("no local time: taken") << early << "Server"
                                              << ""
                                              << "" << true << false << "Server"
                                              << "Server";
        QTest::newRow("local later: sent") << early << "Server"
                                           << "2026-06-01T08:00:00.000Z"
                                           << "Local" << false << true << "Local"
                                           << "Local";
        // Same January stamp on both sides: neither copy replaces the other, so local keeps
        // "Local" and the server keeps "Server".
        QTest::newRow("equal times: both stay") << early << "Server"
                                                << "2026-01-01T08:00:00.000Z"
                                                << "Local" << false << false << "Local"
                                                << "Server";
        QTest::newRow("server without time: local sent") << QJsonValue(QJsonValue::Null) << "Server"
                                                         << ""
                                                         << "Local" << false << true << "Local"
                                                         << "Local";
        // "last tuesday" cannot be parsed, so it is treated like a null stamp, and the local copy
        // with its January stamp is sent.
        QTest::newRow("unreadable server time counts as none")
            << QJsonValue(QStringLiteral("last tuesday")) << "Server"
            << "2026-01-01T08:00:00.000Z"
            << "Local" << false << true << "Local"
            << "Local";
        QTest::newRow("nothing anywhere: nothing happens") << QJsonValue(QJsonValue::Null) << ""
                                                           << ""
                                                           << "" << false << false << ""
                                                           << "";
    }
    void pull()
    {
        QFETCH(QJsonValue, serverTime);
        QFETCH(QString, serverText);
        QFETCH(QString, localTimeText);
        QFETCH(QString, localTextBefore);
        QFETCH(bool, changed);
        QFETCH(bool, pushed);
        QFETCH(QString, localAfter);
        QFETCH(QString, serverAfter);
        // The server's HTML is someone else's input: it is cleaned before it is kept.
        const QString serverHtml = serverText.isEmpty() ? QString()
                                                        : QStringLiteral("<b onclick=\"x()\">") + serverText +
                                                              QStringLiteral("</b><script>x()</script>");
        QVERIFY(setServer(drita(), serverText, serverHtml, serverTime));
        // The local HTML wraps the text in <i> only when there is text, so the "nothing anywhere"
        // row starts with both fields empty.
        setLocal(drita(), localTextBefore,
                 localTextBefore.isEmpty() ? QString()
                                           : QStringLiteral("<i>") + localTextBefore + QStringLiteral("</i>"),
                 localTimeText);

        const SignaturePullOutcome outcome = run(sync->pullOutcome(drita()));
        QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->describe()) : "");
        QCOMPARE(outcome.changed, changed);
        QCOMPARE(outcome.pushed, pushed);
        QCOMPARE(localText(drita()), localAfter);
        const QJsonObject server = serverRecord(drita());
        QCOMPARE(server.value(QStringLiteral("text")).toString(), serverAfter);
        // The sanitized HTML is compared only when the server's signature was actually taken.
        if (localAfter == serverText && changed)
            QCOMPARE(localHtml(drita()), QStringLiteral("<b>") + serverText + QStringLiteral("</b>"));
        // When the server's copy is taken, its stamp is taken too; in "no local time: taken" that
        // is the January stamp.
        if (changed)
            QCOMPARE(localTime(drita()), IsoDateTime::parse(serverTime.toString()));
        if (pushed) {
            // The server's own stamp becomes the local change time.
            QCOMPARE(server.value(QStringLiteral("html")).toString(), localHtml(drita()));
            QCOMPARE(localTime(drita()),
                     IsoDateTime::parse(server.value(QStringLiteral("updated_at")).toString()));
        }
    }

    // Expects the text to be trimmed at both ends ("  Drita Çela\nVontari " becomes "Drita
    // Çela\nVontari") and the script removed from the HTML. Both are expected before the signature
    // is stored locally and sent, so the two copies match.
    void saveStoresThenSends()
    {
        const std::optional<SignatureSyncError> error =
            run(sync->save(drita(), QStringLiteral("  Drita Çela\nVontari "),
                           QStringLiteral("<p>Drita</p><script>x()</script>")));
        QVERIFY(!error);
        QCOMPARE(localText(drita()), QStringLiteral("Drita Çela\nVontari"));
        QCOMPARE(localHtml(drita()), QStringLiteral("<p>Drita</p>"));
        const QJsonObject server = serverRecord(drita());
        QCOMPARE(server.value(QStringLiteral("text")).toString(), QStringLiteral("Drita Çela\nVontari"));
        QCOMPARE(server.value(QStringLiteral("html")).toString(), QStringLiteral("<p>Drita</p>"));
        QCOMPARE(localTime(drita()),
                 IsoDateTime::parse(server.value(QStringLiteral("updated_at")).toString()));
    }

    void pullAllTakesEveryAccount()
    {
        // A 2030 stamp is later than any local stamp the earlier tests leave, so both accounts
        // take the server's copy.
        QVERIFY(
            setServer(drita(), QStringLiteral("D"), QString(), QStringLiteral("2030-01-01T00:00:00.000Z")));
        QVERIFY(
            setServer(legacy(), QStringLiteral("L"), QString(), QStringLiteral("2030-01-01T00:00:00.000Z")));
        QVERIFY(run(sync->pullAll()));
        QCOMPARE(localText(drita()), QStringLiteral("D"));
        QCOMPARE(localText(legacy()), QStringLiteral("L"));
        // The stamps are now equal on both sides, so a second run is expected to report that
        // nothing was taken.
        QVERIFY(!run(sync->pullAll()));
    }

    // An expired token: one sign-in with the stored mail password gives a fresh one, the request is made
    // again, and the account that was active stays active.
    void expiredTokenSignsInOnce()
    {
        // Set before the tokens expire, so the pull must get through the expired token to see this
        // text.
        QVERIFY(setServer(drita(), QStringLiteral("After sign-in"), QString(),
                          QStringLiteral("2031-01-01T00:00:00.000Z")));
        // The active account is set to the other address so the last check can show that signing
        // in for drita does not make drita active.
        run(store->setActiveEmail(legacy()));
        const QString oldToken = account(drita())->accessToken;
        const int tokens = expireTokens(drita());
        QVERIFY(tokens >= 1);

        QVERIFY(run(sync->pull(drita())));
        QCOMPARE(localText(drita()), QStringLiteral("After sign-in"));
        QVERIFY(account(drita())->accessToken != oldToken);
        // expireTokens reports every token the provider has made for the account. One more than
        // before means exactly one new token was issued, so there was exactly one sign-in.
        QCOMPARE(expireTokens(drita()), tokens + 1); // exactly one sign-in
        QCOMPARE(run(store->readActiveEmail()), std::optional<QString>(legacy()));
    }

    // When signing in again is refused, the exchange is given up: one attempt, nothing local changes.
    void refusedSignInGivesUp()
    {
        StoredAccount stale = *account(drita());
        stale.mailPassword = QStringLiteral("a password the server no longer takes");
        run(store->saveAccount(stale));
        QVERIFY(expireTokens(drita()) >= 1);
        // The local stamp is older than the server's 2031 one, so a pull that worked would have
        // replaced "Mine" with "Theirs"; finding "Mine" afterwards shows nothing was applied.
        setLocal(drita(), QStringLiteral("Mine"), QString(), QStringLiteral("2026-01-01T00:00:00.000Z"));
        QVERIFY(setServer(drita(), QStringLiteral("Theirs"), QString(),
                          QStringLiteral("2031-06-01T00:00:00.000Z")));

        const SignaturePullOutcome outcome = run(sync->pullOutcome(drita()));
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind, Kind::sessionExpired);
        QCOMPARE(localText(drita()), QStringLiteral("Mine"));
        const std::optional<SignatureSyncError> pushError =
            run(sync->push(drita(), QStringLiteral("x"), QString()));
        QVERIFY(pushError);
        QCOMPARE(pushError->kind, Kind::sessionExpired);
        QCOMPARE(serverRecord(drita()).value(QStringLiteral("text")).toString(), QStringLiteral("Theirs"));

        run(api->login(drita(), provider.secondPassword())); // as it was for the tests after this one
        // An address with no stored account is expected to fail with notSignedIn before any
        // request is sent; the error is dereferenced without a check.
        QCOMPARE(run(sync->pullOutcome(QStringLiteral("nobody@vontari.test"))).error->kind,
                 Kind::notSignedIn);
    }

    void failuresKeepTheLocalSignature_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<SignatureSyncError::Kind>("kind");
        // 0 stands for no HTTP answer at all, as in a closed connection or a timeout.
        QTest::addColumn<int>("status");
        // A slow server still carries out what it was asked once its delay is over: no save is sent to it.
        QTest::addColumn<bool>("saveToo");
        QTest::newRow("500 with an HTML page")
            << QJsonObject{{"mode", "status"}, {"status", 500}} << Kind::refused << 500 << true;
        QTest::newRow("200 with HTML")
            << QJsonObject{{"mode", "status"}, {"status", 200}, {"body", "<html><body>Hello</body></html>"}}
            << Kind::invalidAnswer << 200 << true;
        QTest::newRow("not JSON") << QJsonObject{{"mode", "not_json"}} << Kind::invalidAnswer << 200 << true;
        // Valid JSON whose "data" is an array rather than an object is expected to be rejected
        // like any other unusable answer.
        QTest::newRow("JSON without data")
            << QJsonObject{{"mode", "status"}, {"status", 200}, {"body", "{\"ok\": true, \"data\": [1]}"}}
            << Kind::invalidAnswer << 200 << true;
        QTest::newRow("empty") << QJsonObject{{"mode", "empty"}} << Kind::invalidAnswer << 200 << true;
        // A 6 MiB body (6 * 1024 * 1024 = 6291456 bytes) is expected to be refused as an invalid
        // answer rather than parsed.
        QTest::newRow("huge") << QJsonObject{{"mode", "huge"}, {"size", 6 * 1024 * 1024}}
                              << Kind::invalidAnswer << 200 << true;
        QTest::newRow("connection closed") << QJsonObject{{"mode", "close"}} << Kind::noAnswer << 0 << true;
        // A four-second delay outlasts the one-second timeout set in the test, so no answer
        // arrives in time.
        QTest::newRow("no answer within the limit")
            << QJsonObject{{"mode", "slow"}, {"delay", 4}} << Kind::noAnswer << 0 << false;
    }
    void failuresKeepTheLocalSignature()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(SignatureSyncError::Kind, kind);
        QFETCH(int, status);
        QFETCH(bool, saveToo);
        // A short limit stands for the 15 seconds, so that the slow server outlasts it.
        SignatureSync::Options options;
        options.timeoutMs = 1000;
        SignatureSync quick(*api, *store, options);
        // This separate instance needs configure() just as the shared one did in initTestCase.
        quick.configure();
        // The local stamp is older than the server's 2031 stamp, so only the fault keeps the pull
        // from taking "Server".
        setLocal(drita(), QStringLiteral("Kept"), QStringLiteral("<b>Kept</b>"),
                 QStringLiteral("2026-01-01T00:00:00.000Z"));
        QVERIFY(setServer(drita(), QStringLiteral("Server"), QString(),
                          QStringLiteral("2031-01-01T00:00:00.000Z")));
        // Every row's fault is aimed at the signature endpoint, so the sign-in and control
        // requests are not affected.
        fault.insert(QStringLiteral("path"), QStringLiteral("/api/account/signature.php"));
        fault.insert(QStringLiteral("times"), 0);
        QVERIFY(provider.addFault(fault));

        const SignaturePullOutcome outcome = run(quick.pullOutcome(drita()));
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind, kind);
        QCOMPARE(outcome.error->status, status);
        QVERIFY(!outcome.changed);
        QCOMPARE(localText(drita()), QStringLiteral("Kept"));
        QCOMPARE(localHtml(drita()), QStringLiteral("<b>Kept</b>"));
        QCOMPARE(localTime(drita()),
                 std::optional<QDateTime>(utc(QStringLiteral("2026-01-01T00:00:00.000Z"))));
        // Every error kind in these rows is expected to have a non-empty user-facing text.
        QVERIFY(!SignatureSyncErrorText::of(*outcome.error).isEmpty());
        if (!saveToo)
            return;

        // A save while the server fails is kept here, stamped with its own time, and sent by a later pull.
        const std::optional<SignatureSyncError> error =
            run(quick.save(drita(), QStringLiteral("Edited"), QString()));
        QVERIFY(error);
        QCOMPARE(error->kind, kind);
        QCOMPARE(localText(drita()), QStringLiteral("Edited"));
        QVERIFY(*localTime(drita()) > utc(QStringLiteral("2026-01-01T00:00:00.000Z")));
        QVERIFY(provider.clearFaults());
        // The server gets a February stamp; the test relies on the save's stamp being later, so
        // the next pull sends "Edited" rather than taking "Server".
        QVERIFY(setServer(drita(), QStringLiteral("Server"), QString(),
                          QStringLiteral("2026-02-01T00:00:00.000Z")));
        const SignaturePullOutcome later = run(quick.pullOutcome(drita()));
        QVERIFY(!later.error);
        QVERIFY(later.pushed);
        QCOMPARE(serverRecord(drita()).value(QStringLiteral("text")).toString(), QStringLiteral("Edited"));
    }
};

// The test runs with a core application and no GUI; its event loop drives the network replies.
QTEST_GUILESS_MAIN(TestSignatureSync)
#include "tst_signature_sync.moc"
