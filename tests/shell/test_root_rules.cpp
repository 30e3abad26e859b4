/*
 * Checks the shell's pure decisions: which root screen to show, whether the update bar shows,
 * which colours the theme takes, and how open menus are counted. The gate and update-bar tables
 * feed fixed inputs to decideRootGate and isUpdateBarVisible against a running version of
 * 1.0.0+157, each row isolating one rule. The theme test builds RootTheme values from settings
 * with one valid and one bogus colour. The menu test watches OpenMenus' change signal as menus
 * open, close and are destroyed.
 */
#include "features/shell/open_menus.h"
#include "features/shell/root_gate.h"
#include "features/shell/root_theme.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Lets RootGate be a column type of the data table.
Q_DECLARE_METATYPE(RootGate)

class TestRootRules : public QObject {
    Q_OBJECT
private slots:
    void gate_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<bool>("forceUpdate");
        QTest::addColumn<QString>("minimumVersion");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<RootGate>("expected");
        // loading | maintenance | force | minimum | signed in | locked
        QTest::newRow("loading wins") << true << true << true << "9.0.0" << true << true << RootGate::Splash;
        // Maintenance comes before sign-in and the lock, so neither shows during it.
        QTest::newRow("maintenance hides sign-in")
            << false << true << false << "" << false << false << RootGate::Maintenance;
        QTest::newRow("maintenance hides lock")
            << false << true << false << "" << true << true << RootGate::Maintenance;
        // With force_update on, a minimum of 1.0.1 above the running 1.0.0 requires the update.
        QTest::newRow("forced update")
            << false << false << true << "1.0.1" << true << false << RootGate::UpdateRequired;
        // An empty minimum never requires an update, even with force_update on.
        QTest::newRow("force with empty minimum")
            << false << false << true << "" << true << false << RootGate::Mailbox;
        // Without force_update, even a higher minimum such as 9.0.0 is ignored.
        QTest::newRow("no force never blocks")
            << false << false << false << "9.0.0" << true << false << RootGate::Mailbox;
        // A minimum of 1.0.0 without a build number does not block 1.0.0+157.
        QTest::newRow("same core, no build")
            << false << false << true << "1.0.0" << true << false << RootGate::Mailbox;
        // With equal cores the build number decides: 158 is above the running 157, so the update
        // is required.
        QTest::newRow("same core, build 158")
            << false << false << true << "1.0.0+158" << true << false << RootGate::UpdateRequired;
        // A signed-out user sees sign-in even when locked.
        QTest::newRow("signed out") << false << false << false << "" << false << true << RootGate::SignIn;
        // The lock applies only to a signed-in user.
        QTest::newRow("locked") << false << false << false << "" << true << true << RootGate::AppLock;
        QTest::newRow("mailbox") << false << false << false << "" << true << false << RootGate::Mailbox;
    }
    void gate()
    {
        QFETCH(bool, loading);
        QFETCH(bool, maintenance);
        QFETCH(bool, forceUpdate);
        QFETCH(QString, minimumVersion);
        QFETCH(bool, signedIn);
        QFETCH(bool, locked);
        QFETCH(RootGate, expected);
        RootGateInput input;
        input.loading = loading;
        input.signedIn = signedIn;
        input.locked = locked;
        input.settings.maintenanceMode = maintenance;
        input.settings.forceUpdate = forceUpdate;
        input.settings.minimumVersion = minimumVersion;
        // The running version carries build 157, which the build-number rows compare against.
        QCOMPARE(decideRootGate(input, QStringLiteral("1.0.0+157")), expected);
    }

    void updateBar_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("dismissed");
        QTest::addColumn<bool>("visible");
        // Per these rows, the bar shows only when not loading, a download link exists, the offered
        // version is above the running one, and that version was not dismissed.
        QTest::newRow("newer version") << false << "https://dl"
                                       << "1.0.1"
                                       << "" << true;
        QTest::newRow("while loading") << true << "https://dl"
                                       << "1.0.1"
                                       << "" << false;
        QTest::newRow("no download") << false << ""
                                     << "1.0.1"
                                     << "" << false;
        QTest::newRow("no version") << false << "https://dl"
                                    << ""
                                    << "" << false;
        // 0.26.1 is older than the running 1.0.0, so no bar.
        QTest::newRow("older version") << false << "https://dl"
                                       << "0.26.1"
                                       << "" << false;
        QTest::newRow("dismissed this version") << false << "https://dl"
                                                << "1.0.1"
                                                << "1.0.1" << false;
        // Dismissal covers only the version dismissed: a newer offer, 1.0.2, brings the bar back.
        QTest::newRow("dismissed another version") << false << "https://dl"
                                                   << "1.0.2"
                                                   << "1.0.1" << true;
    }
    void updateBar()
    {
        QFETCH(bool, loading);
        QFETCH(QString, downloadUrl);
        QFETCH(QString, appVersion);
        QFETCH(QString, dismissed);
        QFETCH(bool, visible);
        RemoteAppSettings settings;
        settings.downloadUrl = downloadUrl;
        settings.appVersion = appVersion;
        // An empty cell stands for no dismissed version at all.
        const std::optional<QString> dismissedVersion =
            dismissed.isEmpty() ? std::nullopt : std::optional<QString>(dismissed);
        QCOMPARE(isUpdateBarVisible(loading, settings, QStringLiteral("1.0.0+157"), dismissedVersion),
                 visible);
    }

    void theme()
    {
        RemoteAppSettings settings;
        settings.primaryColor = QStringLiteral("#000000");
        // An unreadable secondary colour falls back to the built-in 0x2563EB checked below.
        settings.secondaryColor = QStringLiteral("bogus");
        // The third argument is ignored for light and dark; only system follows it, as the last
        // two checks show.
        const RootTheme light = computeRootTheme(settings, QStringLiteral("light"), true);
        QVERIFY(!light.dark);
        QCOMPARE(light.primary, QColor(Qt::black));
        QCOMPARE(light.secondary, QColor(0x25, 0x63, 0xEB));
        QCOMPARE(light.windowBackground, QColor(0xF6, 0xF7, 0xFB));

        const RootTheme dark = computeRootTheme(settings, QStringLiteral("dark"), false);
        QVERIFY(dark.dark);
        // Black mixed 42 % towards white gives 255 × 0.42 ≈ 107 in each channel.
        QCOMPARE(dark.primary, QColor(107, 107, 107)); // 42 % towards white
        QCOMPARE(dark.onPrimary, QColor(0x07, 0x12, 0x2B));
        QCOMPARE(dark.filledButton, QColor(Qt::black)); // the brand's own colour, as in the light theme
        QCOMPARE(light.filledButton, QColor(Qt::black));
        QCOMPARE(dark.windowBackground, QColor(0x11, 0x10, 0x15));
        // amoled is dark with a pure black window background.
        QCOMPARE(computeRootTheme(settings, QStringLiteral("amoled"), false).windowBackground,
                 QColor(Qt::black));
        QVERIFY(computeRootTheme(settings, QStringLiteral("system"), true).dark);
        QVERIFY(!computeRootTheme(settings, QStringLiteral("system"), false).dark);
    }

    // Tooltips wait while any menu is open; a menu that goes away while open no longer counts.
    void openMenus()
    {
        OpenMenus menus;
        // anyChanged fires only when the answer of any() changes, not on each setOpen call.
        QSignalSpy changes(&menus, &OpenMenus::anyChanged);
        QObject first;
        auto second = std::make_unique<QObject>();
        menus.setOpen(&first, true);
        // Opening the same menu twice counts it once, and opening the second menu leaves any()
        // true, so only one signal so far.
        menus.setOpen(&first, true);
        menus.setOpen(second.get(), true);
        QVERIFY(menus.any());
        QCOMPARE(changes.size(), 1);
        // Closing the first menu leaves the second open, so any() stays true and nothing is
        // emitted.
        menus.setOpen(&first, false);
        QVERIFY(menus.any());
        second.reset(); // destroyed while open
        // The destroyed menu is dropped from the set, which empties it and emits the second
        // signal.
        QVERIFY(!menus.any());
        QCOMPARE(changes.size(), 2);
        // Closing a menu that is already closed changes nothing and emits nothing.
        menus.setOpen(&first, false);
        QCOMPARE(changes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRootRules)
#include "test_root_rules.moc"
