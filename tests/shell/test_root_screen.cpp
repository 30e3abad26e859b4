/*
 * Tests the root screen of VontariMailApp: which gate it shows (splash, signIn, mailbox, appLock,
 * maintenance, updateRequired), how kept and fresh remote settings reach it, auto-locking,
 * language, theme, the update bar and the rendered QML. Harness builds the app over an in-memory
 * secure store, a mirror in a temporary folder, a SessionStore, an AccountEngine and a
 * ScriptedSettingsSource whose fetches can be held and released. MountedRoot loads the app's root
 * screen into a window of its own for the tests that look at rendered items. DesktopBridge is
 * reset before each test, and tests that switch language set AppText back to English at their end,
 * because both are global.
 */
#include "app.h"
#include "features/shell/system_theme_watcher.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/account/account_engine.h"
#include "foundation/desktop/desktop_bridge.h"
#include "foundation/desktop/desktop_channel.h"
#include "foundation/localization.h"
#include "foundation/security/local_security_service.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "main.h"
#include "scripted_settings_source.h"
#include "support/memory_secure_store.h"
#include "support/test_env.h"

#include "support/run_task.h"
#include <QCoroTask>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A desktop channel that writes each call down as "method:argument" and answers success every
// time, so a test can check what the app sent to the desktop side.
class RecordingChannel : public DesktopChannel {
public:
    DesktopChannelReply call(const QString &method, const QVariant &argument) override
    {
        // For example, the method "setLanguage" with the argument "sq" is stored as
        // "setLanguage:sq".
        calls << method + QLatin1Char(':') + argument.toString();
        return DesktopChannelReply::success();
    }
    QStringList calls;
};

// The smallest stored account the tests need: an email, an IMAP host and port, and a password.
// Saving it makes the store report a signed-in user.
StoredAccount account(const QString &email)
{
    StoredAccount a;
    a.email = email;
    a.imapHost = QStringLiteral("imap.example.com");
    a.imapPort = 993;
    a.mailPassword = QStringLiteral("secret");
    return a;
}

// One root screen over an in-memory secure store, with its own mirror folder.
struct Harness {
    // Members are built in declaration order, so the folder and the secure store exist before the
    // mirror and the SessionStore that use them. They are destroyed in reverse order, so the app
    // goes first.
    QTemporaryDir dir;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return dir.path(); }};
    SessionStore store{secure, mirror};
    AccountEngine accounts{store};
    ScriptedSettingsSource source;
    // Held by pointer so it is built in the constructor body, after the remembered accounts are
    // cleared, and with the system language the harness was given.
    std::unique_ptr<VontariMailApp> app;

    explicit Harness(const QString &systemLanguage = QStringLiteral("en"))
    {
        // This call is static and is made before each app is built, so accounts remembered by an
        // earlier harness do not carry over.
        SessionStore::forgetRememberedAccounts();
        app = std::make_unique<VontariMailApp>(store, source, accounts, systemLanguage);
    }
    void startAndWait()
    {
        app->start();
        // loading() stays true while the restore runs; QTRY_VERIFY keeps the event loop going
        // until it ends.
        QTRY_VERIFY(!app->loading());
    }
    // Started, then the provider's settings switch to maintenance (and to that icon when one is given).
    void startInMaintenance(const QString &faviconUrl = QString())
    {
        startAndWait();
        // Copies the app's current settings and changes only maintenance, so every other value
        // stays as it is; the icon is replaced only when a URL is passed.
        RemoteAppSettings s = app->settings();
        s.maintenanceMode = true;
        if (!faviconUrl.isEmpty())
            s.faviconUrl = faviconUrl;
        app->applyRemoteSettings(s);
    }
};

// The root screen of a harness mounted in a window of its own (not shown yet).
struct MountedRoot {
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;

    // The qrc:/ import path lets the engine find the QML modules in resources. The window is sized
    // to 1100 by 700 but not shown; tests call show() themselves and check root for null.
    explicit MountedRoot(VontariMailApp &app)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(1100, 700);
        root = mountRootScreen(engine, window, app);
    }
};

} // namespace

class TestRootScreen : public QObject {
    Q_OBJECT
private slots:
    // The Quick Controls style has to be set before any QML that uses the controls is loaded, so
    // it is set once for the whole run.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void init() { DesktopBridge::reset(); }

    // Only an element equal to "--minimized" counts. "--minimized=yes" fails, and so does one
    // element holding "--start --minimizedx", which shows the element is not split on spaces. An
    // empty list gives false.
    void minimizedIsAnExactElement()
    {
        QVERIFY(startsMinimized({QStringLiteral("--minimized")}));
        QVERIFY(!startsMinimized({QStringLiteral("--minimized=yes")}));
        QVERIFY(!startsMinimized({QStringLiteral("--start --minimizedx")}));
        QVERIFY(!startsMinimized({}));
    }

    void restoreWithoutAccountsShowsSignIn()
    {
        Harness h;
        // Before start() the gate is splash. After the restore with no accounts it is signIn, the
        // refresh timer runs, and exactly one fetch was made.
        QCOMPARE(h.app->gate(), QStringLiteral("splash"));
        h.startAndWait();
        QCOMPARE(h.app->gate(), QStringLiteral("signIn"));
        QVERIFY(h.app->refreshTimerActive());
        QCOMPARE(h.source.fetches, 1);
    }

    void restoreWithAccountShowsMailboxOrLock()
    {
        {
            Harness h;
            TestTask::run(h.store.saveAccount(account(QStringLiteral("a@example.com"))));
            h.startAndWait();
            QCOMPARE(h.app->gate(), QStringLiteral("mailbox"));
        }
        {
            Harness h;
            TestTask::run(h.store.saveAccount(account(QStringLiteral("a@example.com"))));
            SecurityPreferences security;
            security.pinEnabled = true;
            // With a PIN enabled, lock on startup set and a PIN hash stored, the restore goes to
            // appLock instead of the mailbox. unlock() is called directly here, without entering
            // the PIN.
            security.lockOnStartup = true;
            TestTask::run(h.store.saveSecurityPreferences(security));
            TestTask::run(h.store.saveSecurityPinHash(LocalSecurityService::_hash(QStringLiteral("1234"))));
            h.startAndWait();
            QCOMPARE(h.app->gate(), QStringLiteral("appLock"));
            h.app->unlock();
            QCOMPARE(h.app->gate(), QStringLiteral("mailbox"));
        }
    }

    void signInAndSignOut()
    {
        Harness h;
        h.startAndWait();
        // Both accounts are saved after the start, so onLoggedIn has to read them again before the
        // mailbox gate appears.
        TestTask::run(h.store.saveAccount(account(QStringLiteral("a@example.com"))));
        TestTask::run(h.store.saveAccount(account(QStringLiteral("b@example.com"))));
        h.app->onLoggedIn();
        QTRY_COMPARE(h.app->gate(), QStringLiteral("mailbox"));
        TestTask::run(h.store.removeAccount(QStringLiteral("a@example.com")));
        h.app->onLogout();
        // Runs the events already queued by the logout before the test polls isInitialized.
        QTest::qWait(0);
        QTRY_VERIFY(h.accounts.isInitialized());
        QCOMPARE(h.app->gate(), QStringLiteral("mailbox")); // one account remains
        TestTask::run(h.store.removeAccount(QStringLiteral("b@example.com")));
        h.app->onLogout();
        QTRY_COMPARE(h.app->gate(), QStringLiteral("signIn"));
    }

    // Settings kept from an earlier run choose the gate at once; the fresh ones are fetched right after and
    // switch the running screen when they arrive.
    void keptSettingsChooseTheGateAtOnce_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("keptMaintenance");
        QTest::addColumn<bool>("freshMaintenance");
        QTest::addColumn<bool>("freshUpdateRequired");
        QTest::addColumn<QString>("gateAtOnce");
        QTest::addColumn<QString>("gateAfterFetch");
        // Read each row as kept, then fresh. In "maintenance arrives late" the kept settings have
        // no maintenance, so the mailbox shows at once; the fetched settings have maintenance, so
        // the gate switches once they are applied.
        QTest::newRow("new user") << false << false << false << false << "signIn"
                                  << "signIn";
        QTest::newRow("signed in") << true << false << false << false << "mailbox"
                                   << "mailbox";
        QTest::newRow("maintenance arrives late") << true << false << true << false << "mailbox"
                                                  << "maintenance";
        QTest::newRow("update required arrives late") << true << false << false << true << "mailbox"
                                                      << "updateRequired";
        QTest::newRow("kept maintenance lifted") << true << true << false << false << "maintenance"
                                                 << "mailbox";
    }
    void keptSettingsChooseTheGateAtOnce()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, keptMaintenance);
        QFETCH(bool, freshMaintenance);
        QFETCH(bool, freshUpdateRequired);
        QFETCH(QString, gateAtOnce);
        QFETCH(QString, gateAfterFetch);

        Harness h;
        if (signedIn)
            TestTask::run(h.store.saveAccount(account(QStringLiteral("a@example.com"))));
        RemoteAppSettings kept = RemoteAppSettings::builtInDefaults();
        kept.appTitle = QStringLiteral("Kept");
        kept.primaryColor = QStringLiteral("#116644");
        kept.maintenanceMode = keptMaintenance;
        // cached is what the source reports as kept from an earlier run, and next is what the
        // fetch answers. Because hold is set, the fetch stays open until released is emitted.
        h.source.cached = kept;
        RemoteAppSettings fresh = RemoteAppSettings::builtInDefaults();
        fresh.appTitle = QStringLiteral("Fresh");
        fresh.primaryColor = QStringLiteral("#AA2200");
        fresh.maintenanceMode = freshMaintenance;
        fresh.forceUpdate = freshUpdateRequired;
        // The minimum version is set in every row, but only the row with forceUpdate reaches
        // updateRequired. A minimum version alone does not change the gate.
        fresh.minimumVersion = QStringLiteral("9.0.0");
        h.source.next = fresh;
        h.source.hold = true;

        h.startAndWait();
        QCOMPARE(h.app->gate(), gateAtOnce);
        QCOMPARE(h.app->appTitle(), QStringLiteral("Kept"));
        QCOMPARE(h.app->primaryColor(), QColor(QStringLiteral("#116644")));
        // answered stays 0 here, which shows the gate and the kept title and colour were applied
        // before any fetch was answered.
        QCOMPARE(h.source.answered, 0); // the gate came before any answer
        QTRY_COMPARE(h.source.fetches, 1);
        QVERIFY(h.app->refreshInProgress());

        // The spy is created before released is emitted so the answer it counts cannot be missed.
        QSignalSpy answered(&h.source, &ScriptedSettingsSource::fetchAnswered);
        emit h.source.released();
        QTRY_COMPARE(answered.count(), 1);
        QTRY_VERIFY(!h.app->refreshInProgress());
        QCOMPARE(h.app->gate(), gateAfterFetch);
        QCOMPARE(h.app->appTitle(), QStringLiteral("Fresh"));
        QCOMPARE(h.app->primaryColor(), QColor(QStringLiteral("#AA2200")));
        QVERIFY(h.app->refreshTimerActive());
    }

    // Without kept settings the restore waits for the fetch, and fetches only once.
    void withoutKeptSettingsTheRestoreWaits()
    {
        // No kept settings are given, and the fetch is held, so start() cannot finish and the gate
        // stays splash until the fetch is released.
        Harness h;
        h.source.hold = true;
        h.app->start();
        QTRY_COMPARE(h.source.fetches, 1);
        QCOMPARE(h.app->gate(), QStringLiteral("splash"));
        h.source.next.appTitle = QStringLiteral("Fresh");
        emit h.source.released();
        QTRY_VERIFY(!h.app->loading());
        QCOMPARE(h.app->appTitle(), QStringLiteral("Fresh"));
        QCOMPARE(h.app->gate(), QStringLiteral("signIn"));
        QVERIFY(!h.app->refreshInProgress());
        // The restore's own fetch also counts as the refresh, so no second request follows it.
        QCOMPARE(h.source.fetches, 1);
    }

    // A refresh that applied fresh settings before the restore finished is not undone by the kept ones.
    void freshSettingsAppliedDuringTheRestoreStay()
    {
        Harness h;
        RemoteAppSettings kept = RemoteAppSettings::builtInDefaults();
        kept.appTitle = QStringLiteral("Kept");
        h.source.cached = kept;
        h.source.next.appTitle = QStringLiteral("Fresh");
        // Making the app active starts a refresh even before start(); the source is not held, so
        // it answers at once. The kept "Kept" title from the restore that follows must not replace
        // "Fresh".
        h.app->didChangeAppLifecycleState(Qt::ApplicationActive); // answered at once, before the restore
        QCOMPARE(h.app->appTitle(), QStringLiteral("Fresh"));
        h.startAndWait();
        QCOMPARE(h.app->appTitle(), QStringLiteral("Fresh"));
        QTRY_VERIFY(!h.app->refreshInProgress());
        QCOMPARE(h.app->appTitle(), QStringLiteral("Fresh"));
    }

    void refreshAppliesOnlyFreshChangedSettings()
    {
        Harness h;
        h.startAndWait();
        QSignalSpy changed(h.app.get(), &VontariMailApp::changed);

        // Each refresh is awaited to its end by TestTask::run. An answer equal to the current
        // settings emits no changed signal.
        TestTask::run(h.app->refreshRemoteSettings()); // same settings: nothing to apply
        QCOMPARE(changed.count(), 0);

        h.source.next.maintenanceMode = true;
        h.source.next.loadedFromCache = true; // cached answers never replace the current settings
        TestTask::run(h.app->refreshRemoteSettings());
        // The answer is marked as loaded from cache, so its maintenance flag is ignored and the
        // gate stays signIn.
        QCOMPARE(h.app->gate(), QStringLiteral("signIn"));

        h.source.next.loadedFromCache = false;
        TestTask::run(h.app->refreshRemoteSettings());
        QCOMPARE(h.app->gate(), QStringLiteral("maintenance"));

        h.source.next.maintenanceMode = false;
        h.app->didChangeAppLifecycleState(Qt::ApplicationActive); // resumed refreshes at once
        QTRY_COMPARE(h.app->gate(), QStringLiteral("signIn"));
    }

    void overlappingRefreshIsDropped()
    {
        Harness h;
        h.startAndWait();
        const int before = h.source.fetches;
        h.source.hold = true;
        // Neither task is awaited. While the first fetch is held, the second refresh and the
        // resume refresh are dropped, so exactly one fetch is added.
        h.app->refreshRemoteSettings();
        h.app->refreshRemoteSettings();
        h.app->didChangeAppLifecycleState(Qt::ApplicationActive);
        QCOMPARE(h.source.fetches, before + 1);
        h.source.hold = false;
        emit h.source.released();
        QTRY_VERIFY(!h.app->refreshInProgress());
        TestTask::run(h.app->refreshRemoteSettings());
        // Once the held fetch ended, a new refresh fetches again, giving two in all.
        QCOMPARE(h.source.fetches, before + 2);
    }

    void autoLock_data()
    {
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<int>("autoLockMinutes");
        QTest::addColumn<bool>("lockWhenBackgrounded");
        QTest::addColumn<bool>("locked");
        // The app locks when the time away reaches autoLockMinutes times 60. 299 seconds against
        // 300 does not lock, exactly 300 does, a zero limit locks on any return even after 0
        // seconds, and with lockWhenBackgrounded off an hour away never locks.
        QTest::newRow("4:59 of 5") << 299 << 5 << true << false;
        QTest::newRow("exactly 5") << 300 << 5 << true << true;
        QTest::newRow("zero locks every return") << 0 << 0 << true << true;
        QTest::newRow("backgrounded locking off") << 3600 << 5 << false << false;
    }
    void autoLock()
    {
        QFETCH(int, awaySeconds);
        QFETCH(int, autoLockMinutes);
        QFETCH(bool, lockWhenBackgrounded);
        QFETCH(bool, locked);

        Harness h;
        TestTask::run(h.store.saveAccount(account(QStringLiteral("a@example.com"))));
        SecurityPreferences security;
        security.pinEnabled = true;
        security.autoLockMinutes = autoLockMinutes;
        security.lockWhenBackgrounded = lockWhenBackgrounded;
        TestTask::run(h.store.saveSecurityPreferences(security));
        TestTask::run(h.store.saveSecurityPinHash(LocalSecurityService::_hash(QStringLiteral("1234"))));
        QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
        // The clock lambda captures now by reference, so moving now forward moves the time the app
        // reads.
        h.app->setClock({[&now] { return now; }});
        h.startAndWait();
        // lockOnStartup is not set, so a PIN alone does not lock at start.
        QCOMPARE(h.app->gate(), QStringLiteral("mailbox"));

        h.app->didChangeAppLifecycleState(Qt::ApplicationInactive);
        now = now.addSecs(awaySeconds / 2);
        h.app->didChangeAppLifecycleState(Qt::ApplicationHidden); // the first departure counts
        // The time away is split around the Hidden change. In the "exactly 5" row, 150 seconds
        // pass before Hidden and 150 after it. It only locks if the away time is counted from the
        // Inactive change, 300 seconds before the return.
        now = now.addSecs(awaySeconds - awaySeconds / 2);
        h.app->didChangeAppLifecycleState(Qt::ApplicationActive);
        QCOMPARE(h.app->locked(), locked);
    }

    void noLockWithoutPin()
    {
        // No PIN is saved, so even an hour in the suspended state leaves the app unlocked.
        Harness h;
        TestTask::run(h.store.saveAccount(account(QStringLiteral("a@example.com"))));
        QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
        h.app->setClock({[&now] { return now; }});
        h.startAndWait();
        h.app->didChangeAppLifecycleState(Qt::ApplicationSuspended);
        now = now.addSecs(3600);
        h.app->didChangeAppLifecycleState(Qt::ApplicationActive);
        QVERIFY(!h.app->locked());
    }

    void languageFollowsChoiceThenSystem()
    {
        RecordingChannel channel;
        // The channel is attached before the harness is built, so the language set during start-up
        // is recorded as the first call.
        DesktopBridge::attach(&channel);
        Harness h(QStringLiteral("sq"));
        h.startAndWait();
        QVERIFY(h.app->albanian()); // nothing stored: the system's Albanian
        QCOMPARE(AppText::current(), QStringLiteral("sq"));

        h.app->changeLanguage(QStringLiteral("en"));
        QTRY_VERIFY(!h.app->albanian());
        QCOMPARE(TestTask::run(h.store.readLanguageCode()), std::optional<QString>(QStringLiteral("en")));

        // An empty code means follow the system again. The stored choice is removed and the
        // system's "sq" comes back, which gives the third setLanguage call.
        h.app->changeLanguage(QString()); // follow the system again: the stored choice is deleted
        QTRY_VERIFY(h.app->albanian());
        QCOMPARE(TestTask::run(h.store.readLanguageCode()), std::nullopt);
        QCOMPARE(channel.calls, (QStringList{"setLanguage:sq", "setLanguage:en", "setLanguage:sq"}));
        // The bridge and the global language are set back so later tests start in English with no
        // channel.
        DesktopBridge::attach(nullptr);
        AppText::use(QStringLiteral("en"));
    }

    void themeChoiceIsStored()
    {
        Harness h;
        h.startAndWait();
        // "amoled" is a dark theme with a black background, and the choice is written to the
        // store. An unknown name such as "nonsense" is ignored and the mode stays "amoled".
        h.app->changeTheme(QStringLiteral("amoled"));
        QTRY_VERIFY(h.app->dark());
        QCOMPARE(h.app->backgroundColor(), QColor(Qt::black));
        QCOMPARE(TestTask::run(h.store.readThemePreference()), AppThemePreference::amoled);
        h.app->changeTheme(QStringLiteral("nonsense"));
        QCOMPARE(h.app->themeMode(), QStringLiteral("amoled"));
    }

    // The "system" theme follows the platform's palette while the program runs.
    void systemThemeFollowsThePlatform()
    {
        Harness h;
        h.startAndWait();
        QCOMPARE(h.app->themeMode(), QStringLiteral("system"));
        // The watcher works on this app's theme. The test swaps the application palette for one
        // built from a dark colour and later puts the original palette back.
        SystemThemeWatcher watcher(*h.app);
        const QPalette original = QGuiApplication::palette();
        QVERIFY(!h.app->dark());
        QGuiApplication::setPalette(QPalette(QColor(0x20, 0x20, 0x24)));
        QTRY_VERIFY(h.app->dark());
        QGuiApplication::setPalette(original);
        QTRY_VERIFY(!h.app->dark());
    }

    void updateBarDismissedForOneVersion()
    {
        Harness h;
        h.startAndWait();
        RemoteAppSettings s = h.app->settings();
        s.downloadUrl = QStringLiteral("https://example.com/download");
        s.appVersion = QStringLiteral("1.0.1");
        // A remote version with a download URL shows the update bar. Dismissing hides it for that
        // version only, and a newer version, 1.0.2, shows it again.
        h.app->applyRemoteSettings(s);
        QVERIFY(h.app->updateBarVisible());
        QSignalSpy open(h.app.get(), &VontariMailApp::openUrlRequested);
        h.app->openUpdateBarDownload();
        // takeFirst removes the first emission from the spy, so the later takeFirst reads the next
        // request.
        QCOMPARE(open.takeFirst().at(0).toString(), s.downloadUrl);
        h.app->dismissUpdate();
        QVERIFY(!h.app->updateBarVisible());
        s.appVersion = QStringLiteral("1.0.2");
        h.app->applyRemoteSettings(s);
        QVERIFY(h.app->updateBarVisible());

        // With the download URL cleared, openUpdateDownload asks to open the aboutWebsiteUrl from
        // the source's config.
        s.downloadUrl.clear();
        h.app->applyRemoteSettings(s);
        h.app->openUpdateDownload(); // the update-required button falls back to the website
        QCOMPARE(open.takeFirst().at(0).toString(), h.source.config().aboutWebsiteUrl);
    }

    // Renders the gates offscreen in both languages and saves what a person would see.
    void screenshots_data()
    {
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expectedText");
        // Splash rows carry empty expected text, so no label is looked for on that gate.
        QTest::newRow("splash en") << "splash"
                                   << "en"
                                   << "";
        QTest::newRow("splash sq") << "splash"
                                   << "sq"
                                   << "";
        QTest::newRow("maintenance en") << "maintenance"
                                        << "en"
                                        << "The app is temporarily under maintenance.";
        QTest::newRow("maintenance sq") << "maintenance"
                                        << "sq"
                                        << "Aplikacioni është përkohësisht në mirëmbajtje.";
        QTest::newRow("updateRequired en") << "updateRequired"
                                           << "en"
                                           << "This version of Vontari Mail is no longer supported. Install "
                                              "version 2.0.0 or newer to continue.";
        QTest::newRow("updateRequired sq")
            << "updateRequired"
            << "sq"
            << "Ky version i Vontari Mail nuk mbështetet më. Instalo versionin "
               "2.0.0 ose më të ri për të vazhduar.";
    }
    void screenshots()
    {
        QFETCH(QString, gate);
        QFETCH(QString, language);
        QFETCH(QString, expectedText);

        // The harness uses the row's language as the system language. The screen is mounted before
        // start, so the splash row, which never starts, still shows the splash gate.
        Harness h(language);
        MountedRoot mounted(*h.app);
        QQuickWindow &window = mounted.window;
        QQuickItem *root = mounted.root;
        QVERIFY(root);
        if (gate != QLatin1String("splash")) {
            h.startAndWait();
            RemoteAppSettings s = h.app->settings();
            s.maintenanceMode = gate == QLatin1String("maintenance");
            s.forceUpdate = gate == QLatin1String("updateRequired");
            // 2.0.0 is the version named in the updateRequired text, and 2.1.0 with its release
            // notes make up the update bar text checked below.
            s.minimumVersion = QStringLiteral("2.0.0");
            s.downloadUrl = QStringLiteral("https://example.com/download");
            s.appVersion = QStringLiteral("2.1.0");
            s.releaseNotes = QStringLiteral("Faster sync.");
            h.app->applyRemoteSettings(s);
        }
        QCOMPARE(h.app->gate(), gate);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // On the splash gate this picks updateRequiredText, but the name is only used when
        // expected text is given.
        const QString textName = gate == QLatin1String("maintenance") ? QStringLiteral("maintenanceText")
                                                                      : QStringLiteral("updateRequiredText");
        if (!expectedText.isEmpty()) {
            QObject *label = root->findChild<QObject *>(textName);
            QVERIFY(label);
            // The text is compared with QTRY_COMPARE, so the check is retried until the expected
            // text appears.
            QTRY_COMPARE(label->property("text").toString(), expectedText);
        }
        if (gate == QLatin1String("updateRequired")) {
            QObject *bar = root->findChild<QObject *>(QStringLiteral("updateBarText"));
            QVERIFY(bar);
            QCOMPARE(
                bar->property("text").toString(),
                language == QLatin1String("sq")
                    ? QStringLiteral("Ka një version të ri të Vontari Mail (2.1.0). Faster sync.")
                    : QStringLiteral("A new version of Vontari Mail is available (2.1.0). Faster sync."));
        }
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        // Files are named by gate and language, for example root_maintenance_sq.png in the
        // screenshot folder.
        const QString file = TestEnv::screenshotDir() + QStringLiteral("/root_%1_%2.png").arg(gate, language);
        QVERIFY(image.save(file));
        AppText::use(QStringLiteral("en"));
    }

    // The provider's icon is contained in its square and clipped to the square's rounded corners.
    void remoteLogoIsRounded_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        // A square picture and one twice as wide as it is high, both solid red.
        QTest::newRow("square") << QSize(64, 64);
        QTest::newRow("wide") << QSize(120, 60);
    }
    void remoteLogoIsRounded()
    {
        QFETCH(QSize, pictureSize);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage picture(pictureSize, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString file = dir.filePath(QStringLiteral("favicon.png"));
        QVERIFY(picture.save(file));

        Harness h(QStringLiteral("en"));
        MountedRoot mounted(*h.app);
        QQuickWindow &window = mounted.window;
        QQuickItem *root = mounted.root;
        QVERIFY(root);
        // The icon is given as a local file URL together with maintenance mode, which is the gate
        // the logo is on.
        h.startInMaintenance(QUrl::fromLocalFile(file).toString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QQuickItem *canvas = nullptr;
        QTRY_VERIFY((canvas = root->findChild<QQuickItem *>(QStringLiteral("remoteLogoCanvas"))) &&
                    canvas->isVisible());
        // The logo square is 82 pixels wide, so (41, 41) is its middle. The background is read 8
        // pixels to the left of the square at the same height.
        QCOMPARE(canvas->width(), 82.0);
        const QPoint origin = canvas->mapToScene(QPointF(0, 0)).toPoint();
        const auto isRed = [](const QColor &c) { return c.red() > 240 && c.green() < 20 && c.blue() < 20; };
        // Retried until the red picture has been drawn in the middle of the square.
        QTRY_VERIFY(isRed(window.grabWindow().pixelColor(origin + QPoint(41, 41))));
        const QImage shot = window.grabWindow();
        const QColor background = shot.pixelColor(origin + QPoint(-8, 41));
        QVERIFY(!isRed(background));
        // Outside the rounded corners: the background.
        for (const QPoint corner : {QPoint(2, 2), QPoint(79, 2), QPoint(2, 79), QPoint(79, 79)})
            QCOMPARE(shot.pixelColor(origin + corner), background);
        // Sample points at 2 pixels in from each corner lie outside the rounded clip, so they must
        // match the background.
        if (pictureSize.width() == pictureSize.height()) {
            // The middle of each edge is inside.
            for (const QPoint edge : {QPoint(41, 1), QPoint(1, 41), QPoint(80, 41), QPoint(41, 80)})
                QVERIFY(isRed(shot.pixelColor(origin + edge)));
        } else {
            // Contained: 82 wide, 41 high, in the middle.
            QCOMPARE(shot.pixelColor(origin + QPoint(41, 10)), background);
            // Contained in 82 by 82, a 120 by 60 picture scales by 82/120 to 82 by 41 and is
            // centred, covering rows 20.5 to 61.5. Row 25 is inside that band, and rows 10 and 72
            // are outside it.
            QVERIFY(isRed(shot.pixelColor(origin + QPoint(41, 25))));
            QCOMPARE(shot.pixelColor(origin + QPoint(41, 72)), background);
        }
        // Once the picture is drawn, the fallback item is hidden.
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("remoteLogoFallback"))->isVisible(), false);
        // The data tag, such as "wide", names the saved screenshot.
        QVERIFY(shot.save(TestEnv::screenshotDir() + QStringLiteral("/root_remote_logo_") +
                          QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));
    }

    void languageSwitchRebindsTexts()
    {
        Harness h(QStringLiteral("en"));
        MountedRoot mounted(*h.app);
        QQuickItem *root = mounted.root;
        QVERIFY(root);
        h.startInMaintenance();
        // The label is found once, before the switch. Its text changing afterwards shows the same
        // item takes up the new language.
        QObject *label = root->findChild<QObject *>(QStringLiteral("maintenanceText"));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(),
                 QStringLiteral("The app is temporarily under maintenance."));
        h.app->changeLanguage(QStringLiteral("sq"));
        QTRY_COMPARE(label->property("text").toString(),
                     QStringLiteral("Aplikacioni është përkohësisht në mirëmbajtje."));
        AppText::use(QStringLiteral("en"));
    }
};

// Builds the application object the GUI tests need and runs each private slot in order. The moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestRootScreen)
#include "test_root_screen.moc"
