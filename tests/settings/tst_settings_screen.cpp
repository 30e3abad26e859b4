// The settings as a user meets them: the mailbox signed in to the demo provider (real Dovecot, the
// provisioning API) over the real keyring, the settings opened over it and driven by objectName. Each
// setting is seen where it acts: a swipe choice in what the list's swipe does, the privacy switches in the
// reader's settings, the sync interval in the running scheduler, a removed account in every store that kept
// something of it. Screenshots of every settings screen in both languages go to build/screenshots.
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "mail/repository/mail_core.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"
#include "settings_screen.h"
#include "support/demo_provider_fixture.h"
#include "support/keyring_fixture.h"
#include "support/run_task.h"

#include <QFile>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

using TestTask::run;
using namespace std::chrono_literals;

// Shares one keyring and one demo provider across every test function, so each test that changes a
// stored preference saves the defaults back at its end. Qt Test runs the slots in declaration
// order, so removingAnAccountTakesEverythingOfIt runs last, and only then is the device signed
// out.
class TestSettingsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    // Started once in initTestCase and kept for the whole run; its state directory is where the
    // provider writes the problem reports that reports() reads.
    DemoProviderFixture m_provider;

    // Returns the problem reports the provider has received, one JSON line each; a file not yet
    // written yields an empty list, so a count taken before the first report is 0.
    QStringList reports() const
    {
        QFile file(m_provider.stateDir() + QStringLiteral("/reports.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the trailing newline, so the list size is the number of reports and
        // last() is the newest one.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The Qt Quick Controls style has to be chosen before the first QML that uses the controls
        // is loaded, so it is set before any screen opens.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // The keyring runs with a Secret Service so the mailbox's credentials go through a real
        // keyring. It is held by pointer so cleanupTestCase can stop it before the provider member
        // is destroyed with the test object.
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        // A failed check in initTestCase stops the whole run, so no test function starts without
        // both fixtures.
        QVERIFY2(m_provider.start(20), qPrintable(m_provider.errorString()));
    }
    void cleanupTestCase() { m_keyring.reset(); }

    // Every settings screen and dialog, with its title in the language shown.
    void everyScreenInBothLanguages_data()
    {
        // Each row is one language at one window width; title, syncTitle and aboutTitle are the
        // texts the screens must show in that language, checked by QTEST against these columns.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("syncTitle");
        QTest::addColumn<QString>("aboutTitle");
        // Three widths per language, 1280, 900 and 600, so every screen is shot wide, middle and
        // narrow in both languages.
        QTest::newRow("en-1280") << "en" << 1280 << "Settings"
                                 << "Sync & background"
                                 << "About";
        QTest::newRow("sq-1280") << "sq" << 1280 << "Cilësimet"
                                 << "Sinkronizimi dhe sfondi"
                                 << "Rreth aplikacionit";
        QTest::newRow("en-900") << "en" << 900 << "Settings"
                                << "Sync & background"
                                << "About";
        QTest::newRow("sq-900") << "sq" << 900 << "Cilësimet"
                                << "Sinkronizimi dhe sfondi"
                                << "Rreth aplikacionit";
        QTest::newRow("en-600") << "en" << 600 << "Settings"
                                << "Sync & background"
                                << "About";
        QTest::newRow("sq-600") << "sq" << 600 << "Cilësimet"
                                << "Sinkronizimi dhe sfondi"
                                << "Rreth aplikacionit";
    }
    void everyScreenInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        // Opens the settings over the signed-in mailbox in this row's language and width;
        // everything after this acts on this one screen.
        SettingsScreen screen = SettingsScreen::open(m_provider, language, width);
        QVERIFY(screen.home);
        // The tag, such as "sq-900", keeps each row's screenshot names apart.
        const QString tag = language + QLatin1Char('-') + QString::number(width);
        QTEST(screen.home->text(QStringLiteral("settingsTitle")), "title");
        QVERIFY(screen.shoot(QStringLiteral("main-top-") + tag));
        // The settings are a flickable list; scrolling to an item by objectName brings it into
        // view so that the shot shows it and a click lands on it.
        screen.scrollTo(QStringLiteral("settingsFlick"), QStringLiteral("swipeNote"));
        QVERIFY(screen.shoot(QStringLiteral("main-middle-") + tag));
        screen.scrollTo(QStringLiteral("settingsFlick"), QStringLiteral("settingsAbout"));
        QVERIFY(screen.shoot(QStringLiteral("main-bottom-") + tag));
        // AppText::tr picks the English or the Albanian text by the language the screen was opened
        // in, so one comparison serves every row.
        QCOMPARE(
            screen.home->text(QStringLiteral("settingsAboutSubtitle")),
            AppText::tr(
                QStringLiteral("Version 1.0.0 (157) · Privacy, terms, contact, report a problem"),
                QStringLiteral("Versioni 1.0.0 (157) · Privatësia, kushtet, kontakti, raporto problem")));

        screen.scrollTo(QStringLiteral("settingsFlick"), QStringLiteral("settingsBlocked"));
        // The blocked-senders dialog opens over the settings; waiting for its close button to
        // vanish makes sure the next page opens over the settings and not over the dialog.
        QVERIFY(screen.click(QStringLiteral("settingsBlocked")));
        QTRY_VERIFY(screen.home->find(QStringLiteral("blockedClose")));
        QVERIFY(screen.shoot(QStringLiteral("blocked-") + tag));
        QVERIFY(screen.click(QStringLiteral("blockedClose")));
        QTRY_VERIFY(!screen.home->find(QStringLiteral("blockedClose")));

        QVERIFY(screen.openPage(QStringLiteral("settingsAccounts"), QStringLiteral("accountsPage")));
        // The accounts page loads asynchronously, so the first card is looked for only after
        // loading has ended.
        QTRY_VERIFY(screen.accounts() && !screen.accounts()->loading());
        QTRY_VERIFY(screen.home->find(QStringLiteral("accountCard0")));
        QCOMPARE(screen.home->text(QStringLiteral("accountEmail"), QStringLiteral("accountCard0")),
                 m_provider.email());
        QVERIFY(screen.shoot(QStringLiteral("accounts-") + tag));
        // The remove confirmation is only shown and then cancelled: the account must stay signed
        // in for the test functions that follow.
        QVERIFY(screen.click(QStringLiteral("accountRemove"), QStringLiteral("accountCard0")));
        QTRY_VERIFY(screen.home->find(QStringLiteral("removeAccountConfirm")));
        QVERIFY(screen.shoot(QStringLiteral("accounts-remove-") + tag));
        QVERIFY(screen.click(QStringLiteral("removeAccountCancel")));
        QTRY_VERIFY(!screen.home->find(QStringLiteral("removeAccountConfirm")));
        QVERIFY(screen.back(QStringLiteral("accountsBack"), QStringLiteral("accountsPage")));

        QVERIFY(screen.openPage(QStringLiteral("settingsSync"), QStringLiteral("syncSettingsPage")));
        QTEST(screen.home->text(QStringLiteral("syncTitle")), "syncTitle");
        // The sync page also loads its preferences asynchronously; the shot waits for loading to
        // end so it shows stored values.
        QTRY_VERIFY(screen.sync() && !screen.sync()->loading());
        QVERIFY(screen.shoot(QStringLiteral("sync-") + tag));
        QVERIFY(screen.back(QStringLiteral("syncBack"), QStringLiteral("syncSettingsPage")));

        QVERIFY(screen.openPage(QStringLiteral("settingsAbout"), QStringLiteral("aboutPage")));
        QTEST(screen.home->text(QStringLiteral("aboutTitle")), "aboutTitle");
        QCOMPARE(screen.home->text(QStringLiteral("aboutVersionValue")), QStringLiteral("1.0.0 (157)"));
        QVERIFY(screen.shoot(QStringLiteral("about-") + tag));
        // The report dialog is only opened and cancelled, so this test sends no report to the
        // provider.
        QVERIFY(screen.click(QStringLiteral("aboutReport")));
        QTRY_VERIFY(screen.home->find(QStringLiteral("reportProblemSend")));
        QVERIFY(screen.shoot(QStringLiteral("report-") + tag));
        QVERIFY(screen.click(QStringLiteral("reportProblemCancel")));
        QVERIFY(screen.back(QStringLiteral("aboutBack"), QStringLiteral("aboutPage")));

        // settingsBack closes the whole settings page, and its absence is waited for so the next
        // row opens a fresh one.
        QVERIFY(screen.click(QStringLiteral("settingsBack")));
        QTRY_VERIFY(!screen.home->find(QStringLiteral("settingsPage")));
    }

    // A swipe slot chosen in the settings is what that swipe on a row does, at once; a long slot set to
    // nothing leaves the long swipe to the short one's action.
    void swipeChoiceChangesWhatASwipeDoes_data()
    {
        // slot names the swipe slot to change; leftToRight and progress make the gesture
        // previewed, 0.2 for the short rows and 0.8 for the long ones; chosen is the value set,
        // does the action expected.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("leftToRight");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("does");
        QTest::newRow("left short to flag") << "leftShort" << false << 0.2 << "flag"
                                            << "flag";
        QTest::newRow("right long to spam") << "rightLong" << true << 0.8 << "spam"
                                            << "spam";
        // Setting leftLong to none does not make the long left swipe do nothing: at progress 0.8
        // it falls back to the short left action, which is archive here.
        QTest::newRow("left long to none") << "leftLong" << false << 0.8 << "none"
                                           << "archive";
    }
    void swipeChoiceChangesWhatASwipeDoes()
    {
        QFETCH(QString, slot);
        QFETCH(bool, leftToRight);
        QFETCH(double, progress);
        QFETCH(QString, chosen);
        QFETCH(QString, does);
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        MailHomeViewModel *home = screen.home->viewModel();
        // Before the change the preview must not already give the expected action, or the test
        // would pass without the setting doing anything.
        QVERIFY(home->swipePreview(0, leftToRight, progress).value(QStringLiteral("action")).toString() !=
                does);
        // The spy is made before setSwipe so the preferencesSaved that setSwipe leads to cannot be
        // missed.
        QSignalSpy saved(screen.settings(), &SettingsViewModel::preferencesSaved);
        screen.settings()->setSwipe(slot, chosen);
        QVERIFY(saved.wait(30000));
        // The mailbox view may take up the saved choice after the signal, so the preview is polled
        // rather than read once.
        QTRY_COMPARE(home->swipePreview(0, leftToRight, progress).value(QStringLiteral("action")).toString(),
                     does);
        // The stored value and the controller's live value must match, showing the choice was both
        // saved and applied.
        const SwipePreferences stored = run(screen.home->store.readSwipePreferences());
        QCOMPARE(stored, screen.home->viewModel()->controller()->swipePreferences());
        // The default swipes are saved back because the next row's first check assumes none of the
        // slots has been changed.
        run(screen.home->store.saveSwipePreferences(SwipePreferences{}));
    }

    // The privacy switches reach the reader's settings while the mailbox runs; usage reports are a switch.
    void privacySwitchesReachTheReader()
    {
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        MailboxController *controller = screen.home->viewModel()->controller();
        // Remote images start unblocked, so one click turns blocking on; tracking pixels and usage
        // reports start on, so their clicks turn them off.
        QVERIFY(!controller->blockRemoteImages());
        screen.scrollTo(QStringLiteral("settingsFlick"), QStringLiteral("blockRemoteImages"));
        QVERIFY(screen.click(QStringLiteral("blockRemoteImages")));
        // The controller receives the switch asynchronously, so each result is polled.
        QTRY_VERIFY(controller->blockRemoteImages());
        QVERIFY(screen.click(QStringLiteral("blockTrackingPixels")));
        QTRY_VERIFY(!controller->blockTrackingPixels());
        QVERIFY(screen.click(QStringLiteral("shareUsageData")));
        // Usage reports are checked in the store alone, as the shown code reads no such flag from
        // the controller.
        QTRY_VERIFY(!run(screen.home->store.readPrivacyPreferences()).shareUsageData);
        QVERIFY(screen.shoot(QStringLiteral("privacy-changed-en")));
        // Default privacy preferences are saved back for the tests that follow.
        run(screen.home->store.savePrivacyPreferences(PrivacyPreferences{}));
    }

    // Notifications off disables the three switches below it and keeps their values.
    void notificationsOffKeepsTheOtherSwitches()
    {
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        screen.scrollTo(QStringLiteral("settingsFlick"), QStringLiteral("notificationSound"));
        // Sound is turned off first, while notifications are still on, so the later comparison can
        // show that turning notifications off keeps this false value instead of resetting it.
        QVERIFY(screen.click(QStringLiteral("notificationSound")));
        QTRY_VERIFY(!run(screen.home->store.readNotificationPreferences()).sound);
        QVERIFY(screen.click(QStringLiteral("notificationsEnabled")));
        QTRY_VERIFY(!run(screen.home->store.readNotificationPreferences()).enabled);
        // With notifications off, the three switches below are disabled.
        for (const char *name : {"notificationSound", "notificationPreview", "notificationBadge"})
            QVERIFY2(!screen.isEnabled(QLatin1String(name)), name);
        // click returns false on a disabled control, so the preview switch stays as it was.
        QVERIFY(!screen.click(QStringLiteral("notificationPreview")));
        const NotificationPreferences stored = run(screen.home->store.readNotificationPreferences());
        // The expected value has the two switched-off settings false and the two untouched ones
        // still true: disabling kept each stored value.
        QCOMPARE(stored, (NotificationPreferences{false, false, true, true}));
        QVERIFY(screen.shoot(QStringLiteral("notifications-off-en")));
        // Default notification preferences are saved back for the tests that follow.
        run(screen.home->store.saveNotificationPreferences(NotificationPreferences{}));
    }

    // Choosing a language switches the running program; "Automatic" stores no code.
    void languageChoice()
    {
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        // With no language code stored, the settings show auto.
        QCOMPARE(screen.settings()->language(), QStringLiteral("auto"));
        QVERIFY(screen.click(QStringLiteral("languageSq")));
        // The running program changes language without restarting; the settings title, translated
        // again, shows it on screen.
        QTRY_COMPARE(screen.home->app->language(), QStringLiteral("sq"));
        QTRY_COMPARE(screen.home->text(QStringLiteral("settingsTitle")), QStringLiteral("Cilësimet"));
        // An explicit choice stores its code.
        QCOMPARE(run(screen.home->store.readLanguageCode()), std::optional<QString>(QStringLiteral("sq")));
        QVERIFY(screen.click(QStringLiteral("languageAuto")));
        // Automatic removes the stored code, and the program here goes back to en.
        QTRY_COMPARE(screen.home->app->language(), QStringLiteral("en"));
        QTRY_COMPARE(run(screen.home->store.readLanguageCode()), std::optional<QString>());
        // The settings read auto again once no code is stored.
        QCOMPARE(screen.settings()->language(), QStringLiteral("auto"));
    }

    // The interval reaches the running scheduler; background sync off stops it and holds the interval.
    void syncPreferencesReachTheScheduler()
    {
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        MailSession *session = screen.home->app->mailSession();
        QVERIFY(session);
        // In the background the scheduler waits the whole interval between cycles.
        session->setForeground(false);
        // Going to the background starts the background scheduler, whose interval starts at the
        // 5-minute default.
        QTRY_VERIFY(session->backgroundSync());
        QCOMPARE(session->backgroundSync()->_currentInterval(), std::chrono::milliseconds(5min));
        QVERIFY(screen.openPage(QStringLiteral("settingsSync"), QStringLiteral("syncSettingsPage")));
        QTRY_VERIFY(screen.sync() && !screen.sync()->loading());
        SyncSettingsViewModel *sync = screen.sync();

        // The new interval of 15 minutes must reach the scheduler that is already running, without
        // a restart of the mailbox.
        sync->setIntervalMinutes(15);
        QTRY_VERIFY(session->backgroundSync() &&
                    session->backgroundSync()->_currentInterval() == std::chrono::milliseconds(15min));

        // Turning background sync off removes the scheduler, so backgroundSync() turns null, and
        // the interval picker is disabled.
        QVERIFY(screen.click(QStringLiteral("backgroundSync")));
        QTRY_VERIFY(!session->backgroundSync());
        QVERIFY(!screen.isEnabled(QStringLiteral("pollingInterval")));
        // While background sync is off a new interval is refused: 30 is set and 15 is still read
        // back.
        sync->setIntervalMinutes(30);
        QCOMPARE(sync->intervalMinutes(), 15);
        QVERIFY(screen.shoot(QStringLiteral("sync-off-en")));

        // Switching it back on gives a scheduler that runs with the held 15 minutes.
        QVERIFY(screen.click(QStringLiteral("backgroundSync")));
        QTRY_VERIFY(session->backgroundSync() &&
                    session->backgroundSync()->_currentInterval() == std::chrono::milliseconds(15min));
        // A store over the same secure storage reads what was persisted: 15. Defaults are then
        // saved back.
        SyncPreferencesStore store(screen.home->secure);
        QCOMPARE(run(store.read()).intervalMinutes, 15);
        run(store.save(SyncPreferences{}));
        // The session returns to the foreground so the next test does not start in the background.
        session->setForeground(true);
    }

    // Quiet hours: the times can be picked only while they are on, and are stored as minutes of the day.
    void quietHoursAreStoredAsMinutes()
    {
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        QVERIFY(screen.openPage(QStringLiteral("settingsSync"), QStringLiteral("syncSettingsPage")));
        QTRY_VERIFY(screen.sync() && !screen.sync()->loading());
        // Quiet hours start off, so the start-time button is disabled and the click returns false.
        QVERIFY(!screen.click(QStringLiteral("quietStart")));
        QVERIFY(screen.click(QStringLiteral("quietHours")));
        QTRY_VERIFY(screen.sync()->quietHoursEnabled());
        // Opens the end-time picker; once it shows, its two spin boxes are set by property.
        QVERIFY(screen.click(QStringLiteral("quietEnd")));
        QTRY_VERIFY(screen.home->find(QStringLiteral("quietTimeOk")));
        // 6 hours and 30 minutes.
        screen.home->find(QStringLiteral("quietHoursSpin"))->setProperty("value", 6);
        screen.home->find(QStringLiteral("quietMinutesSpin"))->setProperty("value", 30);
        QVERIFY(screen.shoot(QStringLiteral("quiet-picker-en")));
        QVERIFY(screen.click(QStringLiteral("quietTimeOk")));
        QTRY_COMPARE(screen.home->text(QStringLiteral("quietEndTime")), QStringLiteral("06:30"));
        SyncPreferencesStore store(screen.home->secure);
        // Times are stored as minutes of the day: 6 × 60 + 30 = 390 for the end. The start was
        // never touched and keeps 1320, that is 22 × 60, shown as 22:00.
        QTRY_COMPARE(run(store.read()).quietEndMinutes, 390);
        QCOMPARE(run(store.read()).quietStartMinutes, 1320);
        QCOMPARE(screen.home->text(QStringLiteral("quietStartTime")), QStringLiteral("22:00"));
        // Default sync preferences are saved back for the tests that follow.
        run(store.save(SyncPreferences{}));
    }

    // Unblocking the last sender shows the empty text in the same dialog and stores the empty set.
    void unblockingTheLastSender()
    {
        // Opened in Albanian to check the empty text in that language.
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("sq"), 1280);
        QVERIFY(screen.home);
        // The two senders are written to the store before the dialog opens, so the dialog reads
        // them.
        run(screen.home->store.saveBlockedSenders(
            {QStringLiteral("zhurma@reklama.test"), QStringLiteral("ads@spam.test")}));
        screen.scrollTo(QStringLiteral("settingsFlick"), QStringLiteral("settingsBlocked"));
        QVERIFY(screen.click(QStringLiteral("settingsBlocked")));
        QTRY_VERIFY(screen.home->find(QStringLiteral("blockedRow1")));
        QCOMPARE(screen.home->text(QStringLiteral("blockedAddress"), QStringLiteral("blockedRow0")),
                 QStringLiteral("ads@spam.test"));
        QVERIFY(screen.shoot(QStringLiteral("blocked-two-sq")));
        // Unblocking row 0 moves the other sender into row 0; that is why row 0 is clicked twice,
        // with blockedRow1 vanishing in between.
        QVERIFY(screen.click(QStringLiteral("blockedUnblock"), QStringLiteral("blockedRow0")));
        QTRY_VERIFY(!screen.home->find(QStringLiteral("blockedRow1")));
        QVERIFY(screen.click(QStringLiteral("blockedUnblock"), QStringLiteral("blockedRow0")));
        // The empty text replaces the rows within the same open dialog.
        QTRY_VERIFY(screen.home->find(QStringLiteral("blockedEmpty")));
        QCOMPARE(screen.home->text(QStringLiteral("blockedEmpty")),
                 QStringLiteral("Asnjë dërgues i bllokuar. Blloko nga menyja e mesazhit ose me swipe."));
        // The store is polled because the unblock is saved asynchronously.
        QTRY_VERIFY(run(screen.home->store.readBlockedSenders()).isEmpty());
        QVERIFY(screen.shoot(QStringLiteral("blocked-empty-sq")));
        QVERIFY(screen.click(QStringLiteral("blockedClose")));
        // After the dialog closes, the controller's own list must be empty too, so the mailbox no
        // longer blocks either sender.
        QTRY_VERIFY(screen.home->viewModel()->controller()->blockedSenders().isEmpty());
    }

    // The problem report: a blank text is not sent, a real one reaches the provider with its answer shown,
    // and a provider that fails says so.
    void problemReport()
    {
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        QVERIFY(screen.openPage(QStringLiteral("settingsAbout"), QStringLiteral("aboutPage")));
        AboutViewModel *about = screen.about();
        QVERIFY(about);
        // Counted first, since earlier runs may have left reports in the provider's state.
        const qsizetype before = reports().size();
        QSignalSpy snack(about, &AboutViewModel::snack);
        // Text of only spaces and newlines is refused at once: nothing starts sending and the
        // provider receives no new report.
        about->reportProblem(QStringLiteral("   \n  "));
        QVERIFY(!about->sending());
        QCOMPARE(reports().size(), before);

        // Made before the next call so the settled signal of that report cannot be missed.
        QSignalSpy settled(about, &AboutViewModel::settled);
        // The surrounding spaces are trimmed; the report received contains the inner sentence.
        about->reportProblem(QStringLiteral("  The inbox did not refresh after I woke the laptop.  "));
        QVERIFY(settled.wait(30000));
        QCOMPARE(reports().size(), before + 1);
        QVERIFY(
            reports().last().contains(QStringLiteral("The inbox did not refresh after I woke the laptop.")));
        // The thank-you text has a fixed start and ends with a full stop; what comes between is
        // not pinned here.
        QVERIFY2(snack.last().first().toString().startsWith(QStringLiteral("Thank you! The report was sent")),
                 qPrintable(snack.last().first().toString()));
        QVERIFY(snack.last().first().toString().endsWith(QLatin1Char('.')));

        // The provider is set to answer the report path with status 500. Faults are cleared right
        // after the answer so no later request fails.
        QVERIFY(m_provider.addFault(
            QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/app/report-error.php")},
                        {QStringLiteral("mode"), QStringLiteral("status")},
                        {QStringLiteral("status"), 500}}));
        about->reportProblem(QStringLiteral("Second report"));
        QVERIFY(settled.wait(30000));
        QVERIFY(m_provider.clearFaults());
        QCOMPARE(snack.last().first().toString(),
                 QStringLiteral("The report could not be sent. Check the internet connection."));
        // The failure shows in the about page's snackbar, not only in the signal.
        QTRY_VERIFY(screen.home->find(QStringLiteral("snackText"), QStringLiteral("aboutPage")));
        QVERIFY(screen.shoot(QStringLiteral("report-failed-en")));

        // An address that does not parse is shown rather than opened.
        const qsizetype settledBefore = settled.size();
        // A text that is not a link opens nothing: the text itself is shown as the snack, and
        // settled comes without a network call.
        about->openLink(QStringLiteral("not a link"));
        QTRY_VERIFY(settled.size() > settledBefore); // at once: nothing to wait for
        QCOMPARE(snack.last().first().toString(), QStringLiteral("not a link"));
    }

    // Removing an account takes its signature, draft, scheduled messages and cached mail with it; removing
    // the last one closes the screens and signs out.
    void removingAnAccountTakesEverythingOfIt()
    {
        SettingsScreen screen = SettingsScreen::open(m_provider, QStringLiteral("en"), 1280);
        QVERIFY(screen.home);
        HomeScreen &home = *screen.home;
        const QString second = m_provider.secondEmail();
        // A second account is signed in through the API and announced to the view model, the way
        // adding an account in the app is.
        run(home.api->login(second, m_provider.secondPassword()));
        home.viewModel()->accountsAdded();
        MailSession *session = home.app->mailSession();
        // Waits up to 60 seconds for the second account's folders to be cached locally, so there
        // is cached mail to remove.
        QTRY_VERIFY_WITH_TIMEOUT(session->mailCore() &&
                                     !run(session->mailCore()->localStore().readFolders(second)).isEmpty(),
                                 60000);
        // Signature, draft and a scheduled message are written for the second account; a second
        // scheduled message belongs to the first account, to show removal keeps what is not its
        // own.
        run(home.store.saveSignature(second, QStringLiteral("Besa\nVontari")));
        run(home.store.saveSignatureHtml(second, QStringLiteral("<p>Besa</p>")));
        run(home.store.saveSignatureUpdatedAt(second, QDateTime::currentDateTimeUtc()));
        LocalComposeDraft draft;
        draft.accountEmail = second;
        draft.subject = QStringLiteral("Half written");
        run(home.store.saveComposeDraft(draft));
        ComposeProStore pro(home.secure);
        ScheduledMessage later;
        later.id = QStringLiteral("1");
        later.accountEmail = second;
        later.to = m_provider.email();
        later.subject = QStringLiteral("Later");
        later.sendAt = QDateTime::currentDateTime().addDays(1);
        // kept is a copy of later with only its id and account changed, so the two messages differ
        // in whom they belong to.
        ScheduledMessage kept = later;
        kept.id = QStringLiteral("2");
        kept.accountEmail = m_provider.email();
        run(pro.addScheduled(later));
        run(pro.addScheduled(kept));

        QVERIFY(screen.openPage(QStringLiteral("settingsAccounts"), QStringLiteral("accountsPage")));
        QTRY_COMPARE(screen.accounts()->accounts().size(), 2);
        // The cards' order is not fixed, so the second account's row is found in the model by its
        // email.
        int row = -1;
        for (int i = 0; i < 2; ++i) {
            if (screen.accounts()->accounts().at(i).toMap().value(QStringLiteral("email")) == second)
                row = i;
        }
        QVERIFY(row >= 0);
        const QString card = QStringLiteral("accountCard%1").arg(row);
        QCOMPARE(home.text(QStringLiteral("accountSignatureSubtitle"), card),
                 QStringLiteral("Besa\nVontari"));
        QVERIFY(screen.shoot(QStringLiteral("accounts-two-en")));
        QVERIFY(screen.click(QStringLiteral("accountRemove"), card));
        QTRY_VERIFY(home.find(QStringLiteral("removeAccountConfirm")));
        // The confirmation names the one account that will be removed.
        QCOMPARE(home.text(QStringLiteral("removeAccountText")),
                 QStringLiteral("Only ") + second + QStringLiteral(" will be removed from this device."));
        QVERIFY(screen.click(QStringLiteral("removeAccountConfirm")));
        // Both the accounts page and the mailbox controller must drop to one account.
        QTRY_COMPARE_WITH_TIMEOUT(screen.accounts()->accounts().size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(home.viewModel()->controller()->accounts().size(), 1, 30000);

        // Each store is checked for the removed account: both signature texts and their date, the
        // draft, scheduled message 1 and the cached folders are gone, while message 2 and the
        // first account's folders stay.
        QCOMPARE(run(home.store.readSignature(second)), QString());
        QCOMPARE(run(home.store.readSignatureHtml(second)), QString());
        QVERIFY(!run(home.store.readSignatureUpdatedAt(second)));
        QVERIFY(!run(home.store.readComposeDraft(second)));
        const QList<ScheduledMessage> scheduled = run(pro.readScheduled());
        QCOMPARE(scheduled.size(), 1);
        QCOMPARE(scheduled.first().id, QStringLiteral("2"));
        QTRY_VERIFY(run(session->mailCore()->localStore().readFolders(second)).isEmpty());
        QVERIFY(!run(session->mailCore()->localStore().readFolders(m_provider.email())).isEmpty());

        // The last account: the screens close and the program returns to sign-in.
        QVERIFY(screen.click(QStringLiteral("accountRemove"), QStringLiteral("accountCard0")));
        QTRY_VERIFY(home.find(QStringLiteral("removeAccountConfirm")));
        QVERIFY(screen.click(QStringLiteral("removeAccountConfirm")));
        // Removing the last account sends the program to sign-in, with no accounts stored and no
        // scheduled messages left.
        QTRY_COMPARE_WITH_TIMEOUT(home.app->gate(), QStringLiteral("signIn"), 30000);
        QVERIFY(run(home.store.readAccounts()).isEmpty());
        QVERIFY(run(pro.readScheduled()).isEmpty());
    }
};

// QTEST_MAIN, unlike QTEST_GUILESS_MAIN, gives the test a GUI application, which the QML screens
// need.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
