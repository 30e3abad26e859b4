// The main window and the tray with real Qt objects, offscreen. The offscreen platform has no
// notification area, so the hide-to-tray path runs against a recording TrayPresence and the
// no-tray path against the real HostTray.
#include "host_tray.h"
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Records every call the main window makes on the tray instead of showing anything, so tests can
// check call counts, balloons and the texts pushed. The present field decides what ensurePresent
// reports, so a test can switch between having and lacking a notification area partway through a
// run.
class RecordingTray final : public TrayPresence {
public:
    // Returned by each ensurePresent call; a test flips it to make the tray appear between two
    // closes.
    bool present = true;
    int ensureCalls = 0;
    int removeCalls = 0;
    // Each balloon as a (title, text) pair in call order; its size is the number of balloons
    // shown.
    QList<QPair<QString, QString>> balloons;
    // The last texts pushed by the window; tests compare the whole value with
    // TrayTexts::forLanguage results.
    TrayTexts texts;

    // Counting here shows whether the window asks for the tray again on each close rather than
    // keeping the first answer.
    bool ensurePresent() override
    {
        ++ensureCalls;
        return present;
    }
    void remove() override { ++removeCalls; }
    void showBalloon(const QString &title, const QString &text) override { balloons.append({title, text}); }
    void setTexts(const TrayTexts &value) override { texts = value; }
};

// Tests only the minimised flag, because the window may also carry other state flags such as
// maximised at the same time.
bool isMinimized(QWindow *window)
{
    return window->windowStates().testFlag(Qt::WindowMinimized);
}
} // namespace

class HostMainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Right after construction, with nothing shown, the window must already have pushed the
    // English tray texts to the tray.
    void createdHiddenWithTitleAndGeometry()
    {
        RecordingTray tray;
        MainWindow window(tray, false, false);
        QQuickView *view = window.view();
        QCOMPARE(view->title(), QStringLiteral("Vontari Mail"));
        QCOMPARE(view->geometry(), QRect(10, 10, 1280, 720));
        QVERIFY(!view->isVisible());
        QVERIFY(!window.shownOnce());
        QCOMPARE(tray.texts, TrayTexts::forLanguage(false));
    }

    // The first close with a tray hides the view and shows exactly one balloon. A second show and
    // close hides again without a second balloon, and balloonShown stays set.
    void closeHidesToTrayWithOneBalloon()
    {
        RecordingTray tray;
        MainWindow window(tray, false, false);
        window.show();
        QVERIFY(window.view()->isVisible());
        QVERIFY(window.view()->windowStates().testFlag(Qt::WindowMaximized));

        window.view()->close();
        QVERIFY(!window.view()->isVisible());
        QCOMPARE(tray.balloons.size(), 1);
        QCOMPARE(tray.balloons.first().first, QStringLiteral("Vontari Mail is still running"));

        window.show();
        QVERIFY(window.view()->isVisible());
        window.view()->close();
        QVERIFY(!window.view()->isVisible());
        QCOMPARE(tray.balloons.size(), 1);
        QVERIFY(window.balloonShown());
    }

    // The unread count survives a language switch: after a count of 3 and a switch to "sq", the
    // tooltip still reports 3. A count of 0 falls back to the plain tooltip.
    void trayTooltipFollowsTheUnreadCountAndLanguage()
    {
        RecordingTray tray;
        MainWindow window(tray, false, false);
        QCOMPARE(window.channel()->call(QStringLiteral("setUnreadCount"), 3).kind,
                 DesktopChannelReply::Kind::Success);
        QCOMPARE(tray.texts.tooltip, QStringLiteral("Vontari Mail – 3 unread emails"));
        window.channel()->call(QStringLiteral("setLanguage"), QStringLiteral("sq"));
        QCOMPARE(tray.texts.tooltip, QStringLiteral("Vontari Mail – 3 email-e të palexuara"));
        window.channel()->call(QStringLiteral("setUnreadCount"), 0);
        QCOMPARE(tray.texts.tooltip, QStringLiteral("Vontari Mail"));
        QCOMPARE(tray.texts.openItem, QStringLiteral("Hap Vontari Mail"));
    }

    // After the switch to "sq", both the tray texts and the balloon shown on the first close use
    // the Albanian strings.
    void balloonFollowsTheChannelLanguage()
    {
        RecordingTray tray;
        MainWindow window(tray, false, false);
        QCOMPARE(window.channel()->call(QStringLiteral("setLanguage"), QStringLiteral("sq")).kind,
                 DesktopChannelReply::Kind::Success);
        QVERIFY(window.isAlbanian());
        QCOMPARE(tray.texts.openItem, QStringLiteral("Hap Vontari Mail"));
        window.show();
        window.view()->close();
        QCOMPARE(tray.balloons.size(), 1);
        QCOMPARE(tray.balloons.first().first, QStringLiteral("Vontari Mail vazhdon të punojë"));

        // A non-string language value is ignored and the window stays Albanian; the later switch
        // to "en" then restores the English texts.
        window.channel()->call(QStringLiteral("setLanguage"), 42);
        QVERIFY(window.isAlbanian());
        window.channel()->call(QStringLiteral("setLanguage"), QStringLiteral("en"));
        QCOMPARE(tray.texts.quitItem, QStringLiteral("Quit Vontari Mail"));
    }

    // With no tray, close keeps the view visible but minimised and shows no balloon. Each close
    // asks the tray again, so once present turns true the second close hides the view and shows
    // the first balloon.
    void closeWithoutTrayMinimisesAndRetries()
    {
        RecordingTray tray;
        tray.present = false;
        MainWindow window(tray, false, false);
        window.show();
        window.view()->close();
        QVERIFY(window.view()->isVisible());
        QVERIFY(isMinimized(window.view()));
        QCOMPARE(tray.ensureCalls, 1);
        QVERIFY(tray.balloons.isEmpty());

        window.show();
        // Showing a minimised window restores it to the maximised state it had before.
        QVERIFY(!isMinimized(window.view()));
        QVERIFY(window.view()->windowStates().testFlag(Qt::WindowMaximized));
        tray.present = true;
        window.view()->close();
        QCOMPARE(tray.ensureCalls, 2);
        QVERIFY(!window.view()->isVisible());
        QCOMPARE(tray.balloons.size(), 1);
    }

    // The second constructor argument is the minimised-start flag, yet the first explicit show
    // still maximises. After the user switches to the normal state, hiding and showing again must
    // not maximise a second time.
    void laterShowsKeepTheUsersSize()
    {
        RecordingTray tray;
        MainWindow window(tray, true, false);
        window.show();
        QVERIFY(window.view()->windowStates().testFlag(Qt::WindowMaximized));
        window.view()->setWindowStates(Qt::WindowNoState);
        window.view()->close();
        QVERIFY(!window.view()->isVisible());
        window.show();
        QVERIFY(window.view()->isVisible());
        QCOMPARE(window.view()->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    }

    // showWindow over the channel acts like show and counts as the first show. quit is not offered
    // over the channel and reports NotImplemented.
    void channelShowWindowShows()
    {
        RecordingTray tray;
        MainWindow window(tray, true, false);
        QCOMPARE(window.channel()->call(QStringLiteral("showWindow"), QVariant()).kind,
                 DesktopChannelReply::Kind::Success);
        QVERIFY(window.view()->isVisible());
        QVERIFY(window.shownOnce());
        QCOMPARE(window.channel()->call(QStringLiteral("quit"), QVariant()).kind,
                 DesktopChannelReply::Kind::NotImplemented);
    }

    // quit emits finished once, really closes without a balloon and removes the tray once. After
    // that, show leaves the view hidden and a second quit emits nothing more.
    void quitRemovesTrayAndLetsTheWindowClose()
    {
        RecordingTray tray;
        MainWindow window(tray, false, false);
        QSignalSpy finished(&window, &MainWindow::finished);
        window.show();
        window.quit();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!window.view()->isVisible());
        QCOMPARE(tray.removeCalls, 1);
        QVERIFY(tray.balloons.isEmpty());
        window.show();
        QVERIFY(!window.view()->isVisible());
        window.quit();
        QCOMPARE(finished.size(), 1);
    }

    void startShowsMaximisedAfterTheModuleStarted_data()
    {
        QTest::addColumn<bool>("startMinimized");
        QTest::newRow("normal start") << false;
        QTest::newRow("--minimized") << true;
    }
    // VONTARI_FAKE_MODULE_LOG points the loaded module's log at a temporary file, and the
    // arguments include a non-ASCII one.
    void startShowsMaximisedAfterTheModuleStarted()
    {
        QFETCH(bool, startMinimized);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("module.log"));
        qputenv("VONTARI_FAKE_MODULE_LOG", log.toLocal8Bit());
        RecordingTray tray;
        MainWindow window(tray, startMinimized, false);
        QVERIFY(window.start(QStringLiteral(FAKE_MODULE), {QStringLiteral("--x"), QStringLiteral("ë")}));
        // In both rows start returns before the view is visible. In the normal-start row the
        // window appears later, so the check below polls with QTRY.
        QVERIFY(!window.view()->isVisible());
        QVERIFY(QFile::exists(log));
        if (startMinimized) {
            // Nothing shows on its own; the module's log gains no window line.
            QCoreApplication::processEvents();
            QVERIFY(!window.view()->isVisible());
            window.show();
        }
        QTRY_VERIFY(window.view()->isVisible());
        QVERIFY(window.view()->windowStates().testFlag(Qt::WindowMaximized));
        QVERIFY(window.shownOnce());
        // After the module has started, the view's content item is expected to hold exactly one
        // child item.
        QVERIFY(window.view()->contentItem()->childItems().size() == 1);
        qunsetenv("VONTARI_FAKE_MODULE_LOG");
    }

    void startFailsWithoutAModule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/data/app.so") << QByteArray("0");
        QTest::newRow("no entry point") << QStringLiteral(FAKE_MODULE_WITHOUT_ENTRY) << QByteArray("0");
        QTest::newRow("entry point fails") << QStringLiteral(FAKE_MODULE) << QByteArray("3");
    }
    // In each row start must return false: for a path with no file, a library without the entry
    // point, or an entry point whose result, set through VONTARI_FAKE_MODULE_RESULT, is 3.
    void startFailsWithoutAModule()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, result);
        qputenv("VONTARI_FAKE_MODULE_RESULT", result);
        RecordingTray tray;
        MainWindow window(tray, false, false);
        QVERIFY(!window.start(path, {}));
        qunsetenv("VONTARI_FAKE_MODULE_RESULT");
    }

    // Uses the real tray, built without showing anything. Its menu holds open, a separator and
    // quit, with open as the default action and the menu ids stored as action data.
    void trayMenuHasOpenSeparatorQuit()
    {
        HostTray tray(TrayTexts::forLanguage(false));
        const QList<QAction *> actions = tray.menu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Open Vontari Mail"));
        QCOMPARE(actions.at(0)->data().toInt(), 1001);
        QCOMPARE(tray.menu()->defaultAction(), actions.at(0));
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Quit Vontari Mail"));
        QCOMPARE(actions.at(2)->data().toInt(), 1002);
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Vontari Mail"));
        QVERIFY(!tray.icon()->icon().isNull());
        QCOMPARE(tray.icon()->contextMenu(), tray.menu());

        // The list read above is checked again, so changing texts relabels the same QAction
        // objects in place. With no unread count the tooltip reads the same in both languages.
        tray.setTexts(TrayTexts::forLanguage(true));
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Hap Vontari Mail"));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Dil nga Vontari Mail"));
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Vontari Mail"));
    }

    // The real HostTray signals are connected to the window's show and quit. A context activation
    // must not show the window; Trigger shows it and DoubleClick restores it from minimised.
    void trayCommandsDriveTheWindow()
    {
        HostTray tray(TrayTexts::forLanguage(false));
        MainWindow window(tray, true, false);
        connect(&tray, &HostTray::showRequested, &window, &MainWindow::show);
        connect(&tray, &HostTray::quitRequested, &window, &MainWindow::quit);
        QSignalSpy finished(&window, &MainWindow::finished);

        emit tray.icon()->activated(QSystemTrayIcon::Context);
        QVERIFY(!window.view()->isVisible());
        emit tray.icon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(window.view()->isVisible());

        // No notification area offscreen: closing minimises instead of hiding.
        window.view()->close();
        QVERIFY(isMinimized(window.view()));
        emit tray.icon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(!isMinimized(window.view()));

        // Triggering the quit action goes through quitRequested to MainWindow::quit, which emits
        // finished and hides the view.
        tray.menu()->actions().at(2)->trigger();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!window.view()->isVisible());
    }
};

QTEST_MAIN(HostMainWindowTest)
#include "host_main_window_test.moc"
