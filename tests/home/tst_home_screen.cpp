// The mailbox screen as a user meets it: the root screen mounted offscreen over the real keyring and the
// demo provider (IMAP, provisioning API), an account signed in through the provider, then All Inboxes,
// a folder, an open message and older pages, in both languages and the three layouts. Saves screenshots.
#include "features/auth/add_account_view_model.h"
#include "features/mailbox/mail_home_view_model.h"
#include "foundation/localization.h"
#include "home_screen.h"
#include "home_walk.h"
#include "support/demo_provider_fixture.h"
#include "support/keyring_fixture.h"
#include "support/run_task.h"

#include <QPointer>
#include <QQuickStyle>
#include <QSignalSpy>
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
        auto screen = mailbox(language, width);
        QVERIFY(screen);
        HomeWalk walk(*screen, language, width, QStringLiteral("home_"));
        HOME_STEP(walk.seeAllInboxes());
        HOME_STEP(walk.openSentFromSidebar());

        // Open the first message of Sent: the reading pane shows it.
        HOME_STEP(walk.openFirstRow());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->viewModel()->readingPane()->opening(), kLoadTimeoutMs);
        QVERIFY(walk.shoot(QStringLiteral("open")));
        HOME_STEP(walk.closeMessage());

        // Back to All Inboxes and down to its end: older messages are appended.
        HOME_STEP(walk.backToAllInboxes());
        HOME_STEP(walk.pageDown());
    }

    // Every screen opened over the mailbox, at each width in both languages: compose, search, the scheduled
    // emails, contacts and settings, each shown with the focus, photographed and closed with Escape.
    void everyScreenOverTheMailbox_data() { browseTheMailbox_data(); }
    void everyScreenOverTheMailbox()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        auto screen = mailbox(language, width);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        const QList<std::pair<void (MailHomeViewModel::*)(), QString>> screens{
            {&MailHomeViewModel::openCompose, QStringLiteral("composePage")},
            {&MailHomeViewModel::openSearch, QStringLiteral("searchPage")},
            {&MailHomeViewModel::openScheduled, QStringLiteral("scheduledPage")},
            {&MailHomeViewModel::openContacts, QStringLiteral("contactsPage")},
            {&MailHomeViewModel::openSettings, QStringLiteral("settingsPage")},
        };
        for (const auto &[open, page] : screens) {
            (vm->*open)();
            QTRY_VERIFY_WITH_TIMEOUT(screen->find(page), kLoadTimeoutMs);
            QTRY_VERIFY(screen->find(page)->hasActiveFocus());
            QVERIFY(screen->shoot(QStringLiteral("screen_%1_%2_%3").arg(page).arg(width).arg(language)));
            QTest::keyClick(&screen->window, Qt::Key_Escape);
            QTRY_VERIFY2(!screen->find(page), qPrintable(page));
        }
        QVERIFY(screen->find(QStringLiteral("messageList")));
    }

    // The list's search button opens the search screen over the mailbox, in either language.
    void searchButtonOpensSearch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("sq") << "sq";
    }
    void searchButtonOpensSearch()
    {
        QFETCH(QString, language);
        auto screen = mailbox(language, 1280);
        QVERIFY(screen);
        QVERIFY(screen->click(QStringLiteral("listSearchButton")));
        QTRY_VERIFY(screen->find(QStringLiteral("searchPage")));
        QVERIFY(screen->shoot(QStringLiteral("home_search_") + language));
    }

    // The row's menu opens with the right button and names the actions in the user's language; Escape
    // closes it without doing any.
    void contextMenuNamesTheActions_data() { searchButtonOpensSearch_data(); }
    void contextMenuNamesTheActions()
    {
        QFETCH(QString, language);
        auto screen = mailbox(language, 1280);
        QVERIFY(screen);
        QQuickItem *list = screen->find(QStringLiteral("messageList"));
        QQuickItem *row = screen->find(QStringLiteral("mailRow0"));
        QVERIFY(list && row);
        QTRY_VERIFY(row->width() > 0 && row->width() == list->width()); // laid out
        const int before = screen->viewModel()->displayCount();
        QSignalSpy asked(screen->viewModel(), &MailHomeViewModel::contextMenuRequested);
        const QPointF middle = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QTest::mouseClick(&screen->window, Qt::RightButton, {}, middle.toPoint());
        QTRY_COMPARE(asked.size(), 1);
        QTRY_VERIFY(screen->find(QStringLiteral("contextDelete")));
        const bool sq = language == QLatin1String("sq");
        const QList<std::pair<const char *, QString>> expected{
            {"contextReply", sq ? QStringLiteral("Përgjigju") : QStringLiteral("Reply")},
            {"contextForward", sq ? QStringLiteral("Përcill") : QStringLiteral("Forward")},
            {"contextArchive", sq ? QStringLiteral("Arkivo") : QStringLiteral("Archive")},
            {"contextDelete", sq ? QStringLiteral("Fshi") : QStringLiteral("Delete")},
            {"contextBlock", sq ? QStringLiteral("Blloko dërguesin") : QStringLiteral("Block sender")},
        };
        for (const auto &[name, text] : expected)
            QCOMPARE(screen->find(QLatin1String(name))->property("text").toString(), text);
        // Photographed once its opening fade is over.
        const auto opaque = [](QQuickItem *item) {
            for (; item; item = item->parentItem()) {
                if (item->opacity() < 1.0)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(opaque(screen->find(QStringLiteral("contextDelete"))));
        QVERIFY(screen->shoot(QStringLiteral("home_context_menu_") + language));
        QTest::keyClick(&screen->window, Qt::Key_Escape);
        QTRY_VERIFY(!screen->find(QStringLiteral("contextDelete")));
        QCOMPARE(screen->viewModel()->displayCount(), before);
    }

    // A view without messages keeps the list header at the top and the empty text right under it.
    void emptyViewKeepsTheHeaderAtTheTop()
    {
        auto screen = mailbox(QStringLiteral("en"), 1280);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        vm->showSnoozed();
        QTRY_COMPARE(vm->view(), QStringLiteral("snoozed"));
        QTRY_VERIFY(!vm->loading() && screen->find(QStringLiteral("listEmptyText")));
        QCOMPARE(vm->displayCount(), 0);
        QQuickItem *pane = screen->find(QStringLiteral("messageListPane"));
        QQuickItem *header = screen->find(QStringLiteral("listHeader"));
        QQuickItem *empty = screen->find(QStringLiteral("listEmptyText"));
        QVERIFY(pane && header && empty);
        const qreal headerTop = header->mapToItem(pane, QPointF(0, 0)).y();
        QVERIFY2(headerTop <= 20, qPrintable(QString::number(headerTop)));
        const qreal gap = empty->mapToItem(pane, QPointF(0, 0)).y() - (headerTop + header->height());
        QVERIFY2(gap >= 0 && gap <= 60, qPrintable(QString::number(gap)));
        QVERIFY(screen->shoot(QStringLiteral("home_empty_view_en")));
    }

    // A subject with an emoji (the demo's junk mail) is drawn with the emoji font; the screenshot shows it.
    void emojiInASubject()
    {
        auto screen = mailbox(QStringLiteral("en"), 1280);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        QVERIFY(screen->click(QStringLiteral("accountChevron0"), QStringLiteral("wideSidebar")));
        QTRY_VERIFY(screen->find(QStringLiteral("folderRow_Junk"), QStringLiteral("wideSidebar")));
        QVERIFY(screen->click(QStringLiteral("folderRow_Junk"), QStringLiteral("wideSidebar")));
        QTRY_VERIFY_WITH_TIMEOUT(vm->view() == QLatin1String("folder") && !vm->loading() &&
                                     vm->rows()->count() > 0,
                                 kLoadTimeoutMs);
        QTRY_VERIFY(screen->text(QStringLiteral("rowSubject"), QStringLiteral("mailRow0"))
                        .contains(QString::fromUtf8("\xF0\x9F\x92\xB0"))); // 💰
        QVERIFY(screen->shoot(QStringLiteral("home_emoji_subject_en")));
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
        // Through the medium layout into a narrower wide one: entering it brings the width within bounds.
        screen->window.resize(900, 820);
        QTRY_VERIFY(!screen->find(QStringLiteral("wideSidebar")));
        screen->window.resize(1150, 820);
        QTRY_VERIFY(screen->find(QStringLiteral("wideSidebar")));
        QTRY_COMPARE(vm->sidebarWidth(), 0.32 * 1150);
        // A narrower window shrinks the stored width at the next layout.
        screen->window.resize(1120, 820);
        QTRY_COMPARE(vm->sidebarWidth(), 0.32 * 1120);
        QCOMPARE(screen->find(QStringLiteral("wideSidebar"))->width(), 0.32 * 1120);
    }

    void swipeBackgroundKeepsTheActionOfTheRelease()
    {
        auto screen = mailbox(QStringLiteral("en"), 1280);
        QVERIFY(screen);
        QQuickItem *list = screen->find(QStringLiteral("messageList"));
        QQuickItem *row = screen->find(QStringLiteral("mailRow0"));
        QVERIFY(list && row);
        QTRY_VERIFY(row->width() > 0 && row->width() == list->width()); // laid out
        // A long swipe from right to left: past 0.6 of the row when the pointer lets go.
        const QPoint start = row->mapToScene(QPointF(row->width() - 20, row->height() / 2)).toPoint();
        const int distance = int(row->width() * 0.7);
        QTest::mousePress(&screen->window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 14; ++step)
            QTest::mouseMove(&screen->window, start - QPoint(distance * step / 14, 0));
        QQuickItem *label = screen->find(QStringLiteral("swipeLabel"), QStringLiteral("mailRow0"));
        QVERIFY(label);
        const QString longLabel = label->property("text").toString();
        QVERIFY(!longLabel.isEmpty());
        QSignalSpy shown(label, SIGNAL(textChanged(QString)));
        QTest::mouseRelease(&screen->window, Qt::LeftButton, {}, start - QPoint(distance, 0));
        // The card slides back through the short range; the background names the long action until it
        // is gone (with the row, when the action takes the message out of the list).
        const QPointer<QQuickItem> shownLabel(label);
        QTRY_VERIFY(!shownLabel || !shownLabel->isVisible());
        for (const QList<QVariant> &change : std::as_const(shown)) {
            const QString text = change.first().toString();
            QVERIFY2(text == longLabel || text.isEmpty(), qPrintable(text));
        }
    }

    void backClosesTheMessageInTheNarrowLayout()
    {
        auto screen = mailbox(QStringLiteral("en"), 700);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        QTRY_VERIFY(vm->displayCount() > 0);
        vm->tapRow(0);
        QTRY_VERIFY(vm->hasOpenItem());
        QTest::keyClick(&screen->window, Qt::Key_Escape);
        QTRY_VERIFY(!vm->hasOpenItem());
    }

    void addAccountStartsEmptyEveryTime()
    {
        auto screen = mailbox(QStringLiteral("en"), 1280);
        QVERIFY(screen);
        QQuickItem *page = screen->find(QStringLiteral("mailHomePage"));
        QVERIFY(page);
        QObject *loader = page->findChild<QObject *>(QStringLiteral("addAccountLoader"));
        QVERIFY(loader);
        const auto dialog = [page] { return page->findChild<QObject *>(QStringLiteral("addAccountDialog")); };

        QVERIFY(QMetaObject::invokeMethod(loader, "open"));
        QTRY_VERIFY(dialog() && dialog()->property("visible").toBool());
        auto *vm = dialog()->property("vm").value<AddAccountViewModel *>();
        QVERIFY(vm);
        vm->setEmail(QStringLiteral("typed@example.org"));
        vm->setPassword(QStringLiteral("typed secret"));
        vm->close();
        QTRY_VERIFY(!dialog());

        // Opened again: nothing of the last time is left.
        QVERIFY(QMetaObject::invokeMethod(loader, "open"));
        QTRY_VERIFY(dialog() && dialog()->property("visible").toBool());
        vm = dialog()->property("vm").value<AddAccountViewModel *>();
        QCOMPARE(vm->email(), QString());
        QCOMPARE(vm->password(), QString());
    }

    void listComesBackToItsOffset()
    {
        auto screen = mailbox(QStringLiteral("en"), 1280);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        QQuickItem *list = screen->find(QStringLiteral("messageList"));
        QVERIFY(list);
        const auto offset = [list] {
            return list->property("contentY").toReal() - list->property("originY").toReal();
        };
        // Some way down All Inboxes, short of the end (which would load older messages).
        QVERIFY(list->property("contentHeight").toReal() - list->height() > 1400);
        list->setProperty("contentY", list->property("originY").toReal() + 240);
        QTRY_COMPARE(offset(), 240.0);
        // The Flagged view starts at the top; back in All Inboxes the list is where it was.
        vm->showFlagged();
        QTRY_COMPARE(vm->view(), QStringLiteral("flagged"));
        QTRY_VERIFY(!vm->loading());
        QTRY_COMPARE(offset(), 0.0);
        vm->openAllInboxes();
        QTRY_COMPARE(vm->view(), QStringLiteral("allInboxes"));
        QTRY_VERIFY_WITH_TIMEOUT(!vm->loading(), kLoadTimeoutMs);
        // Where it was, give or take the list settling the real heights of the rows above.
        QTRY_VERIFY(offset() >= 200 && offset() <= 300);
    }

    void drawerOnlyWhereTheLayoutHasOne()
    {
        auto screen = mailbox(QStringLiteral("en"), 900);
        QVERIFY(screen);
        QVERIFY(screen->click(QStringLiteral("appBarMenu")));
        QTRY_VERIFY(screen->find(QStringLiteral("entryAllInboxes"), QStringLiteral("drawerSidebar")));
        // Widened to the wide layout, the open drawer closes and its sidebar is not kept.
        screen->window.resize(1280, 820);
        QTRY_VERIFY(screen->find(QStringLiteral("wideSidebar")));
        QTRY_VERIFY(!screen->find(QStringLiteral("drawerSidebar")));
        QObject *drawer = screen->root->findChild<QObject *>(QStringLiteral("homeDrawer"));
        QVERIFY(drawer);
        QTRY_VERIFY(!drawer->property("opened").toBool());
        QVERIFY(!screen->root->findChild<QObject *>(QStringLiteral("drawerSidebar")));
        // Narrowed again, the drawer opens with its sidebar.
        screen->window.resize(900, 820);
        QTRY_VERIFY(screen->find(QStringLiteral("homeAppBar")));
        QVERIFY(screen->click(QStringLiteral("appBarMenu")));
        QTRY_VERIFY(screen->find(QStringLiteral("entryAllInboxes"), QStringLiteral("drawerSidebar")));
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
        // The sign-out ends the mail session after the work under way (the first background sync): on a
        // machine busy with the rest of the suite that has taken more than a minute.
        QTRY_COMPARE_WITH_TIMEOUT(screen->app->gate(), QStringLiteral("signIn"), 3 * kLoadTimeoutMs);
        QVERIFY(run(screen->store.readAccounts()).isEmpty());
    }
};

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
