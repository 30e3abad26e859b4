// The module's start-up as the host runs it (vontari_app_main into a window of the test) over the real
// keyring and a private data folder, against a provisioning API that accepts every connection and never
// answers on its own (a hung provider, a captive portal). With kept settings the root screen, and for a
// signed-in user the mailbox, mount from the caches while the settings request is still open; fresh
// settings switch the running program when they arrive; a damaged settings cache waits for the provider as
// a first start does; lost secrets end on the sign-in screen. No cached message is lost on the way.
//
// Nothing here measures time: each check is an order of events (the gate is there while the settings
// request is open and no request was given up), and the waits only bound how long a broken start may take.
#include "app_entry.h"
#include "features/auth/login_view_model.h"
#include "features/mailbox/mail_home_view_model.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/admin/remote_config_cache.h"
#include "foundation/keychain_secure_store.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "support/keyring_fixture.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"
#include "support/test_env.h"

#include <nlohmann/json.hpp>

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

extern "C" int vontari_app_main(const AppEntryContext *context);

namespace {

constexpr int kMessages = 40;
// Bounds a start that went wrong; far above the settings request's own limit, so that a start waiting for
// that limit is caught by the order of events, not by this.
constexpr int kWaitMs = 60000;
const QString kEmail = QStringLiteral("kept@vontari.test");

// A loopback port where nothing listens: the account's mail servers refuse at once, so only the caches
// can fill the mailbox.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

StoredAccount keptAccount(quint16 mailPort)
{
    StoredAccount account;
    account.email = kEmail;
    account.accessToken = QStringLiteral("kept-token");
    account.expiresAt = QDateTime::currentDateTimeUtc().addDays(20).toString(Qt::ISODateWithMs);
    account.serverName = QStringLiteral("Kept");
    account.serverType = QStringLiteral("imap");
    account.imapHost = QStringLiteral("127.0.0.1");
    account.imapPort = mailPort;
    account.imapSecurity = QStringLiteral("ssl");
    account.mailPassword = QStringLiteral("kept-password");
    account.smtpHost = QStringLiteral("127.0.0.1");
    account.smtpPort = mailPort;
    account.smtpSecurity = QStringLiteral("ssl");
    return account;
}

QList<CachedMailMessage> keptMessages()
{
    QList<CachedMailMessage> messages;
    const QDateTime now = QDateTime::currentDateTime();
    for (int uid = 1; uid <= kMessages; ++uid) {
        CachedMailMessage m;
        m.accountId = kEmail;
        m.uid = uid;
        m.subject = QStringLiteral("Kept message %1").arg(uid);
        m.senderName = QStringLiteral("Sender %1").arg(uid);
        m.senderEmail = QStringLiteral("sender%1@example.com").arg(uid);
        m.preview = QStringLiteral("Cached before this start");
        m.receivedAt = now.addSecs(-60 * uid);
        m.updatedAt = now;
        messages << m;
    }
    return messages;
}

QByteArray settingsAnswer(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

ScriptedHttpServer::Response settingsResponse(const QJsonObject &data)
{
    return {200, "application/json", settingsAnswer(data)};
}

// The services of finished starts, kept until the test ends as the program keeps them until exit: work
// they started (a keyring read of the sign-in screen) may still answer after their screen went.
struct Remains {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};
std::vector<Remains> g_remains;

QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// One data folder, the silent provider and the module started into a window of its own.
class ModuleStart {
public:
    QTemporaryDir data;
    ScriptedHttpServer provider;
    quint16 mailPort = refusedPort();
    KeychainSecureStore secure;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();

    ModuleStart()
    {
        provider.holdUnscripted(true);
        // The keyring outlives each test function: nothing of an earlier start may be read here.
        for (const char *key : {RemoteConfigCache::kKey, "mail_accounts_v5_atomic", "mail_accounts_v3",
                                "active_email_v3", "security_preferences_v1"})
            TestTask::run(secure.remove(QString::fromLatin1(key)));
        SessionStore::forgetRememberedAccounts();
    }

    ~ModuleStart() { finish(); }

    void keepSettings(const QByteArray &cacheText)
    {
        TestTask::run(
            secure.write(QString::fromLatin1(RemoteConfigCache::kKey), QString::fromUtf8(cacheText)));
    }
    void keepAccount(const StoredAccount &account)
    {
        const QString dir = data.path();
        AccountMirror mirror([dir] { return dir; });
        SessionStore store(secure, mirror);
        TestTask::run(store.saveAccount(account));
        SessionStore::forgetRememberedAccounts();
    }
    // The secure store lost the account list; the mirror file beside the data still names the account.
    void loseAccountList()
    {
        TestTask::run(secure.remove(QStringLiteral("mail_accounts_v5_atomic")));
        TestTask::run(secure.remove(QStringLiteral("mail_accounts_v3")));
        SessionStore::forgetRememberedAccounts();
    }
    // The kept account record lost its mailbox password.
    void loseMailboxPassword(const StoredAccount &account)
    {
        nlohmann::ordered_json record = account.toJson();
        record["mail_password"] = "";
        const QString list = QString::fromStdString(nlohmann::ordered_json::array({record}).dump());
        TestTask::run(secure.write(QStringLiteral("mail_accounts_v5_atomic"), list));
        TestTask::run(secure.write(QStringLiteral("mail_accounts_v3"), list));
        SessionStore::forgetRememberedAccounts();
    }
    void keepMail()
    {
        SqliteMailLocalStore store(data.path());
        TestTask::run(store.initialize());
        CachedMailFolder inbox;
        inbox.accountId = kEmail;
        inbox.path = QStringLiteral("INBOX");
        inbox.displayName = QStringLiteral("Inbox");
        inbox.specialUse = QStringLiteral("inbox");
        inbox.messageCount = kMessages;
        inbox.updatedAt = QDateTime::currentDateTime();
        TestTask::run(store.saveFolders({inbox}));
        TestTask::run(store.saveMessages(keptMessages()));
    }
    qsizetype cachedMessages()
    {
        SqliteMailLocalStore store(data.path());
        TestTask::run(store.initialize());
        return TestTask::run(store.readMessages(kEmail, QStringLiteral("INBOX"), 1000)).size();
    }

    bool start()
    {
        qputenv("VONTARI_DATA_DIR", data.path().toUtf8());
        qputenv("VONTARI_API_BASE_URL", provider.baseUrl().toUtf8());
        window->resize(1280, 800);
        const AppEntryContext context{{}, engine.get(), window.get(), nullptr};
        return vontari_app_main(&context) == 0;
    }

    QQuickItem *root() const
    {
        for (QQuickItem *child : window->contentItem()->childItems()) {
            if (child->objectName() == QLatin1String("root"))
                return child;
        }
        return nullptr;
    }
    VontariMailApp *app() const
    {
        QQuickItem *item = root();
        return item ? item->property("app").value<VontariMailApp *>() : nullptr;
    }
    QString gate() const
    {
        VontariMailApp *a = app();
        return a ? a->gate() : QString();
    }
    QQuickItem *find(const QString &name) const { return findVisible(window->contentItem(), name); }
    MailHomeViewModel *mailbox() const
    {
        QQuickItem *page = find(QStringLiteral("mailHomePage"));
        return page ? page->property("vm").value<MailHomeViewModel *>() : nullptr;
    }
    bool mailboxShowsRows() const
    {
        MailHomeViewModel *vm = mailbox();
        return vm && !vm->loading() && vm->rows()->count() > 0;
    }
    bool shoot(const QString &name) const
    {
        const QImage image = window->grabWindow();
        return !image.isNull() && image.save(TestEnv::screenshotDir() + QStringLiteral("/start_silent_") +
                                             name + QStringLiteral(".png"));
    }

    // Lets the open requests end (dropped: the client falls back to its cache) and the screen's work
    // finish, then removes the module's screen; its services stay (g_remains).
    void finish()
    {
        if (!engine)
            return;
        provider.holdUnscripted(false);
        provider.dropHeld();
        if (VontariMailApp *a = app())
            (void)QTest::qWaitFor([a] { return !a->refreshInProgress(); }, kWaitMs);
        if (MailHomeViewModel *vm = mailbox())
            (void)QTest::qWaitFor([vm] { return !vm->busy(); }, 30000);
        delete root();
        window->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_remains.push_back({std::move(engine), std::move(window)});
        AppText::use(QStringLiteral("en"));
    }
};

const QJsonObject kProviderSettings{{QStringLiteral("app_title"), QStringLiteral("Provider Title")}};

} // namespace

class TestStartSilentProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;

private slots:
    void initTestCase()
    {
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
    }
    void cleanupTestCase()
    {
        // One more keyring round trip lets reads still under way for the last start answer first.
        KeychainSecureStore secure;
        (void)TestTask::run(secure.read(QString::fromLatin1(RemoteConfigCache::kKey)));
        for (Remains &remains : g_remains) {
            remains.engine.reset();
            remains.window.reset();
        }
        g_remains.clear();
    }

    // Kept settings: the gate is there while the start's settings request is still open.
    void startsFromTheCaches_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("cachedSettings");
        QTest::addColumn<QString>("gate");
        const QByteArray kept = R"({"app_title": "Kept Title", "primary_color": "#116644"})";
        QTest::newRow("new user") << "none" << kept << "signIn";
        QTest::newRow("signed in, mail cached") << "complete" << kept << "mailbox";
        QTest::newRow("account list lost, mirror left") << "secretsLost" << kept << "signIn";
        QTest::newRow("kept account without its mailbox password") << "noPassword" << kept << "signIn";
        QTest::newRow("cached settings of the wrong types")
            << "none" << QByteArray(R"({"app_title": ["x"], "maintenance_mode": "yes", "login_texts": 3})")
            << "signIn";
    }
    void startsFromTheCaches()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, cachedSettings);
        QFETCH(QString, gate);

        ModuleStart start;
        start.keepSettings(cachedSettings);
        if (account != QLatin1String("none")) {
            const StoredAccount stored = keptAccount(start.mailPort);
            start.keepAccount(stored);
            if (account == QLatin1String("secretsLost"))
                start.loseAccountList();
            if (account == QLatin1String("noPassword"))
                start.loseMailboxPassword(stored);
            start.keepMail();
        }
        QVERIFY(start.start());

        QTRY_VERIFY_WITH_TIMEOUT(
            start.gate() == gate && (gate != QLatin1String("mailbox") || start.mailboxShowsRows()), kWaitMs);
        // The order: the screen is up while no settings request was answered or given up.
        QCOMPARE(start.provider.abandoned(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(start.provider.held() >= 1, kWaitMs); // the refresh of the kept settings
        QCOMPARE(start.provider.abandoned(), 0);
        QVERIFY(start.app()->refreshInProgress());
        if (cachedSettings.contains("Kept Title")) {
            QCOMPARE(start.window->title(), QStringLiteral("Kept Title"));
            QCOMPARE(start.app()->primaryColor(), QColor(QStringLiteral("#116644")));
        }
        if (account == QLatin1String("secretsLost") || account == QLatin1String("noPassword")) {
            // Offered for signing in again.
            QQuickItem *page = start.find(QStringLiteral("loginPage"));
            QVERIFY(page);
            auto *login = page->property("vm").value<LoginViewModel *>();
            QVERIFY(login);
            QTRY_COMPARE(login->reauthAccounts(), QStringList{kEmail});
        }
        QVERIFY(start.shoot(
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));

        start.finish();
        if (account != QLatin1String("none"))
            QCOMPARE(start.cachedMessages(), qsizetype(kMessages));
    }

    // Maintenance announced after the mailbox mounted from the caches switches the running program (title
    // and colours too); lifting it on a later refresh brings the mailbox back from the same cache.
    void lateMaintenanceSwitchesTheRunningMailbox()
    {
        ModuleStart start;
        start.keepSettings(R"({"app_title": "Kept Title"})");
        start.keepAccount(keptAccount(start.mailPort));
        start.keepMail();
        QVERIFY(start.start());
        QTRY_VERIFY_WITH_TIMEOUT(start.mailboxShowsRows(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(start.provider.held() >= 1, kWaitMs);
        QCOMPARE(start.provider.abandoned(), 0);

        QJsonObject maintenance = kProviderSettings;
        maintenance.insert(QStringLiteral("maintenance_mode"), true);
        maintenance.insert(QStringLiteral("primary_color"), QStringLiteral("#AA2200"));
        start.provider.answerHeld(settingsResponse(maintenance));
        VontariMailApp *app = start.app();
        QTRY_COMPARE_WITH_TIMEOUT(app->gate(), QStringLiteral("maintenance"), kWaitMs);
        QCOMPARE(start.window->title(), QStringLiteral("Provider Title"));
        QCOMPARE(app->primaryColor(), QColor(QStringLiteral("#AA2200")));
        QTRY_VERIFY(!start.find(QStringLiteral("mailHomePage")));
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = start.find(QStringLiteral("maintenanceText"))));
        QCOMPARE(text->property("text").toString(),
                 QStringLiteral("The app is temporarily under maintenance."));
        QVERIFY(start.shoot(QStringLiteral("late_maintenance")));

        // Back in the foreground: the refresh finds maintenance lifted (whatever request the provider holds
        // meanwhile gets the same answer).
        QTRY_VERIFY(!app->refreshInProgress());
        app->didChangeAppLifecycleState(Qt::ApplicationActive);
        const auto answerAndCheck = [&start] {
            start.provider.answerHeld(settingsResponse(kProviderSettings));
            return start.mailboxShowsRows();
        };
        QTRY_VERIFY_WITH_TIMEOUT(answerAndCheck(), kWaitMs);
        QCOMPARE(app->gate(), QStringLiteral("mailbox"));

        start.finish();
        QCOMPARE(start.cachedMessages(), qsizetype(kMessages));
    }

    // A settings cache that is not JSON counts as none: the start waits for the provider, as a first start
    // does, and the answer replaces the damaged entry.
    void damagedSettingsCacheWaitsForTheProvider()
    {
        ModuleStart start;
        start.keepSettings("{\"app_title\": \"Kept");
        QVERIFY(start.start());
        QTRY_VERIFY_WITH_TIMEOUT(start.provider.held() >= 1, kWaitMs);
        QVERIFY(!start.root()); // waiting for the settings request, nothing mounted from the damaged entry
        QCOMPARE(start.provider.abandoned(), 0);

        start.provider.answerHeld(settingsResponse(kProviderSettings));
        QTRY_COMPARE_WITH_TIMEOUT(start.gate(), QStringLiteral("signIn"), kWaitMs);
        QCOMPARE(start.window->title(), QStringLiteral("Provider Title"));
        RemoteConfigCache cache(start.secure);
        const std::optional<RemoteAppSettings> kept = TestTask::run(cache.read());
        QVERIFY(kept);
        QCOMPARE(kept->appTitle, QStringLiteral("Provider Title"));
    }
};

QTEST_MAIN(TestStartSilentProvider)
#include "test_start_silent_provider.moc"
