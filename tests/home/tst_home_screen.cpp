// The mailbox screen as a user meets it: the root screen mounted offscreen over the real keyring and the
// demo provider (IMAP, provisioning API), an account signed in through the provider, then All Inboxes,
// a folder, an open message and older pages, in both languages and the three layouts. Saves screenshots.
#include "core/localization.h"
#include "features/mailbox/mail_home_view_model.h"
#include "home_screen.h"
#include "support/demo_provider_fixture.h"
#include "support/keyring_fixture.h"
#include "support/run_task.h"

#include <QQuickStyle>
#include <QTest>

using TestTask::run;

namespace {

constexpr int kLoadTimeoutMs = HomeScreen::loadTimeoutMs;

} // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    DemoProviderFixture m_provider;

    std::unique_ptr<HomeScreen> mailbox(const QString &language, int width)
    {
        return HomeScreen::signedIn(m_provider, language, width);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        QVERIFY2(m_provider.start(120), qPrintable(m_provider.errorString()));
    }

    void browseTheMailbox_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : {"en", "sq"}) {
            for (const int width : {1280, 900, 600})
                QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width;
        }
    }
    void browseTheMailbox()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        const bool albanian = language == QLatin1String("sq");
        auto screen = mailbox(language, width);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        const QString layout = vm->layoutFor(width);
        const bool wide = layout == QLatin1String("wide");
        const bool narrow = layout == QLatin1String("narrow");
        const QString tag = layout + QLatin1Char('_') + language;

        // All Inboxes: the title, the layout's panes, the rows.
        const QString allInboxes =
            albanian ? QStringLiteral("Të gjitha Inbox-et") : QStringLiteral("All Inboxes");
        QCOMPARE(vm->pageTitle(), allInboxes);
        QCOMPARE(screen->text(wide ? QStringLiteral("listTitle") : QStringLiteral("appBarTitle")),
                 allInboxes);
        QCOMPARE(screen->find(QStringLiteral("wideSidebar")) != nullptr, wide);
        QCOMPARE(screen->find(QStringLiteral("homeAppBar")) != nullptr, !wide);
        QCOMPARE(screen->find(QStringLiteral("readingPane")) != nullptr, !narrow);
        QVERIFY(screen->find(QStringLiteral("composeButton")));
        if (wide) {
            QCOMPARE(screen->text(QStringLiteral("listCount")),
                     QString::number(vm->displayCount()) +
                         (albanian ? QStringLiteral(" mesazhe") : QStringLiteral(" messages")));
            QCOMPARE(screen->text(QStringLiteral("mailboxesCaption")), QStringLiteral("MAILBOXES"));
        }
        QVERIFY(screen->find(QStringLiteral("mailRow0")));
        QVERIFY(!screen->text(QStringLiteral("rowSubject"), QStringLiteral("mailRow0")).isEmpty());
        QVERIFY(screen->shoot(QStringLiteral("home_inbox_") + tag));

        // The sidebar (in the drawer unless wide): expand the account, open Sent.
        const QString sidebar = wide ? QStringLiteral("wideSidebar") : QStringLiteral("drawerSidebar");
        if (!wide) {
            QVERIFY(screen->click(QStringLiteral("appBarMenu")));
            QTRY_VERIFY(screen->find(QStringLiteral("accountChevron0"), sidebar));
            // The drawer has slid in completely.
            QTRY_COMPARE(screen->find(sidebar)->mapToScene(QPointF(0, 0)).x(), 0.0);
            QCOMPARE(screen->text(QStringLiteral("mailboxesCaption"), sidebar), QStringLiteral("MAILBOXES"));
        }
        QVERIFY(screen->click(QStringLiteral("accountChevron0"), sidebar));
        QTRY_VERIFY(screen->find(QStringLiteral("folderRow_Sent"), sidebar));
        QVERIFY(screen->find(QStringLiteral("accountUnreadRow0"), sidebar));
        QVERIFY(screen->shoot(QStringLiteral("home_sidebar_") + tag));
        QVERIFY(screen->click(QStringLiteral("folderRow_Sent"), sidebar));
        QTRY_COMPARE(vm->view(), QStringLiteral("folder"));
        QTRY_VERIFY_WITH_TIMEOUT(!vm->loading() && vm->rows()->count() > 0, kLoadTimeoutMs);
        QCOMPARE(vm->pageTitle(), QStringLiteral("Sent"));
        const QString to = albanian ? QStringLiteral("Për: ") : QStringLiteral("To: ");
        QTRY_VERIFY(screen->text(QStringLiteral("rowPerson"), QStringLiteral("mailRow0")).startsWith(to));
        QTRY_VERIFY(!screen->find(QStringLiteral("drawerSidebar"))); // every sidebar action closes the drawer
        QVERIFY(screen->shoot(QStringLiteral("home_folder_") + tag));

        // Open the first message: the reading pane shows it; narrow, it replaces the list and the app bar.
        QVERIFY(screen->click(QStringLiteral("mailRow0")));
        QTRY_VERIFY(vm->hasOpenItem());
        QTRY_VERIFY(screen->find(QStringLiteral("readingContent")));
        QCOMPARE(screen->find(QStringLiteral("messageListPane")) != nullptr, !narrow);
        QCOMPARE(screen->find(QStringLiteral("homeAppBar")) != nullptr, !wide && !narrow);
        QCOMPARE(screen->find(QStringLiteral("composeButton")) != nullptr, wide);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->readingPane()->opening(), kLoadTimeoutMs);
        QVERIFY(screen->shoot(QStringLiteral("home_open_") + tag));
        vm->closeMessage();
        QTRY_VERIFY(screen->find(QStringLiteral("messageListPane")));

        // Back to All Inboxes and down to its end: older messages are appended.
        vm->openAllInboxes();
        QTRY_VERIFY_WITH_TIMEOUT(vm->view() == QLatin1String("allInboxes") && !vm->loading() &&
                                     vm->rows()->count() >= 30,
                                 kLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(vm->hasMore(), kLoadTimeoutMs); // the network phase has finished
        const int firstPage = vm->rows()->count();
        QQuickItem *list = screen->find(QStringLiteral("messageList"));
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const qreal end = list->property("contentHeight").toReal() - list->height();
                list->setProperty("contentY", list->property("originY").toReal() + qMax(0.0, end));
                return vm->rows()->count() > firstPage;
            }(),
            kLoadTimeoutMs);
        QVERIFY(screen->shoot(QStringLiteral("home_older_") + tag));
    }

    void laterWorkShowsASnack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en"
                            << "This is coming in a later version.";
        QTest::newRow("sq") << "sq"
                            << "Kjo vjen në një version të mëvonshëm.";
    }
    void laterWorkShowsASnack()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        auto screen = mailbox(language, 1280);
        QVERIFY(screen);
        QVERIFY(screen->click(QStringLiteral("composeButton")));
        QTRY_VERIFY(screen->find(QStringLiteral("snackBar")));
        QCOMPARE(screen->text(QStringLiteral("snackText")), text);
        QVERIFY(screen->shoot(QStringLiteral("home_snack_") + language));
    }

    void resizeHandlesKeepTheBounds()
    {
        auto screen = mailbox(QStringLiteral("en"), 1280);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        QQuickItem *handle = screen->find(QStringLiteral("sidebarResizeHandle"));
        QVERIFY(handle);
        const QPoint start = handle->mapToScene(QPointF(3, 200)).toPoint();
        QTest::mousePress(&screen->window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&screen->window, start + QPoint(step * 40, 0));
        QTest::mouseRelease(&screen->window, Qt::LeftButton, {}, start + QPoint(400, 0));
        QCOMPARE(vm->sidebarWidth(), 390.0); // 0.32 of 1280 is beyond the ceiling
        // A narrower window shrinks the stored width at the next layout.
        screen->window.resize(1120, 820);
        QTRY_COMPARE(vm->sidebarWidth(), 0.32 * 1120);
        QCOMPARE(screen->find(QStringLiteral("wideSidebar"))->width(), 0.32 * 1120);
    }

    void signOutOfAllReturnsToSignIn()
    {
        auto screen = mailbox(QStringLiteral("sq"), 1280);
        QVERIFY(screen);
        QVERIFY(screen->click(QStringLiteral("entrySignOutAll"), QStringLiteral("wideSidebar")));
        QTRY_VERIFY(screen->find(QStringLiteral("signOutAllTitle")));
        QCOMPARE(screen->text(QStringLiteral("signOutAllTitle")),
                 QStringLiteral("Dil nga të gjitha llogaritë"));
        QTRY_VERIFY(screen->find(QStringLiteral("signOutAllConfirm")));
        QVERIFY(screen->shoot(QStringLiteral("home_sign_out_all_sq")));
        QVERIFY(screen->click(QStringLiteral("signOutAllConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(screen->app->gate(), QStringLiteral("signIn"), kLoadTimeoutMs);
        QVERIFY(run(screen->store.readAccounts()).isEmpty());
    }
};

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
