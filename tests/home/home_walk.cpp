/*
 * Implements the steps of the mailbox walk against a live HomeScreen. The constructor asks the
 * view model which layout the given width gets and derives the wide and narrow flags from it.
 * Every step then branches on those flags to expect the panes that layout shows. Steps read the
 * view model for state and the item tree for what is on screen, and use the QTRY macros wherever
 * the screen changes asynchronously. The steps expect the order the header lists: the list must
 * hold rows before one is opened, and pageDown expects a further page, which backToAllInboxes has
 * waited for.
 */
#include "home_walk.h"

#include "features/mailbox/mail_home_view_model.h"
#include "support/material_icon_check.h"

#include <QQuickItem>

HomeWalk::HomeWalk(HomeScreen &screen, const QString &language, int width, const QString &shotPrefix)
    : screen(screen), language(language), shotPrefix(shotPrefix), albanian(language == QLatin1String("sq"))
{
    // Without a view model the layout stays empty and both flags stay false, so the steps expect
    // the panes of the medium layout.
    if (MailHomeViewModel *vm = screen.viewModel()) {
        layout = vm->layoutFor(width);
        wide = layout == QLatin1String("wide");
        narrow = layout == QLatin1String("narrow");
    }
}

void HomeWalk::seeAllInboxes()
{
    MailHomeViewModel *vm = screen.viewModel();
    QVERIFY(vm);
    const QString allInboxes =
        albanian ? QStringLiteral("Të gjitha Inbox-et") : QStringLiteral("All Inboxes");
    QCOMPARE(vm->pageTitle(), allInboxes);
    // Wide shows the title above the list; the other layouts show it in the app bar.
    QCOMPARE(screen.text(wide ? QStringLiteral("listTitle") : QStringLiteral("appBarTitle")), allInboxes);
    // The sidebar exists only when wide and the app bar only when not; the reading pane exists in
    // every layout but narrow.
    QCOMPARE(screen.find(QStringLiteral("wideSidebar")) != nullptr, wide);
    QCOMPARE(screen.find(QStringLiteral("homeAppBar")) != nullptr, !wide);
    QCOMPARE(screen.find(QStringLiteral("readingPane")) != nullptr, !narrow);
    QVERIFY(screen.find(QStringLiteral("composeButton")));
    if (wide) {
        QCOMPARE(screen.text(QStringLiteral("listCount")),
                 QString::number(vm->displayCount()) +
                     (albanian ? QStringLiteral(" mesazhe") : QStringLiteral(" messages")));
        QCOMPARE(screen.text(QStringLiteral("mailboxesCaption")), QStringLiteral("MAILBOXES"));
        // The built-in logo is decoded at its shown height and keeps its proportions.
        const QQuickItem *logo =
            screen.find(QStringLiteral("sidebarLogoAsset"), QStringLiteral("wideSidebar"));
        QVERIFY(logo);
        // A width above 100 at this height shows the aspect ratio survived decoding.
        QCOMPARE(logo->height(), 28.0);
        QVERIFY(logo->width() > 100);
    }
    QVERIFY(screen.find(QStringLiteral("mailRow0")));
    QVERIFY(!screen.text(QStringLiteral("rowSubject"), QStringLiteral("mailRow0")).isEmpty());
    // An empty list means every icon item found a glyph.
    QCOMPARE(iconsWithoutGlyph(screen.window.contentItem()), QStringList());
    QVERIFY(shoot(QStringLiteral("inbox")));
}

void HomeWalk::openSentFromSidebar()
{
    MailHomeViewModel *vm = screen.viewModel();
    const QString sidebar = wide ? QStringLiteral("wideSidebar") : QStringLiteral("drawerSidebar");
    // Outside wide the sidebar lives in a drawer, which the app bar's menu button opens.
    if (!wide) {
        QVERIFY(screen.click(QStringLiteral("appBarMenu")));
        QTRY_VERIFY(screen.find(QStringLiteral("accountChevron0"), sidebar));
        // The drawer has slid in completely.
        QTRY_COMPARE(screen.find(sidebar)->mapToScene(QPointF(0, 0)).x(), 0.0);
        QCOMPARE(screen.text(QStringLiteral("mailboxesCaption"), sidebar), QStringLiteral("MAILBOXES"));
    }
    QVERIFY(screen.click(QStringLiteral("accountChevron0"), sidebar));
    QTRY_VERIFY(screen.find(QStringLiteral("folderRow_Sent"), sidebar));
    QVERIFY(screen.find(QStringLiteral("accountUnreadRow0"), sidebar));
    QCOMPARE(iconsWithoutGlyph(screen.window.contentItem()), QStringList()); // the folders' icons too
    QVERIFY(shoot(QStringLiteral("sidebar")));
    QVERIFY(screen.click(QStringLiteral("folderRow_Sent"), sidebar));
    QTRY_COMPARE(vm->view(), QStringLiteral("folder"));
    QTRY_VERIFY_WITH_TIMEOUT(!vm->loading() && vm->rows()->count() > 0, HomeScreen::loadTimeoutMs);
    QCOMPARE(vm->pageTitle(), QStringLiteral("Sent"));
    const QString to = albanian ? QStringLiteral("Për: ") : QStringLiteral("To: ");
    // Rows in Sent name the recipient, so the person line starts with the localized To prefix.
    QTRY_VERIFY(screen.text(QStringLiteral("rowPerson"), QStringLiteral("mailRow0")).startsWith(to));
    QTRY_VERIFY(!screen.find(QStringLiteral("drawerSidebar"))); // every sidebar action closes the drawer
    QVERIFY(shoot(QStringLiteral("folder")));
}

void HomeWalk::openFirstRow()
{
    MailHomeViewModel *vm = screen.viewModel();
    // Narrow, the message replaces the list and the app bar.
    QVERIFY(screen.click(QStringLiteral("mailRow0")));
    QTRY_VERIFY(vm->hasOpenItem());
    QTRY_VERIFY(screen.find(QStringLiteral("readingContent")));
    // While a message is open, narrow drops the list and the app bar, medium keeps the app bar,
    // and only wide keeps the compose button.
    QCOMPARE(screen.find(QStringLiteral("messageListPane")) != nullptr, !narrow);
    QCOMPARE(screen.find(QStringLiteral("homeAppBar")) != nullptr, !wide && !narrow);
    QCOMPARE(screen.find(QStringLiteral("composeButton")) != nullptr, wide);
    QCOMPARE(iconsWithoutGlyph(screen.window.contentItem()), QStringList());
}

void HomeWalk::closeMessage()
{
    screen.viewModel()->closeMessage();
    // The list pane reappearing is what shows that narrow returned from the message to the list.
    QTRY_VERIFY(screen.find(QStringLiteral("messageListPane")));
}

void HomeWalk::backToAllInboxes()
{
    MailHomeViewModel *vm = screen.viewModel();
    vm->openAllInboxes();
    // The view name is checked together with the row count, so rows still left from the Sent
    // folder cannot satisfy the wait.
    QTRY_VERIFY_WITH_TIMEOUT(vm->view() == QLatin1String("allInboxes") && !vm->loading() &&
                                 vm->rows()->count() >= 30,
                             HomeScreen::loadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(vm->hasMore(), HomeScreen::loadTimeoutMs); // the network phase has finished
}

void HomeWalk::pageDown()
{
    MailHomeViewModel *vm = screen.viewModel();
    // The row count before scrolling; any growth beyond it means older messages were appended.
    const int firstPage = vm->rows()->count();
    QQuickItem *list = screen.find(QStringLiteral("messageList"));
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda runs on each retry and scrolls to the bottom again, since appended rows
            // raise contentHeight. For example, with contentHeight 3000 and height 700 it sets
            // contentY to originY + 2300. qMax keeps content shorter than the list at the top.
            const qreal end = list->property("contentHeight").toReal() - list->height();
            list->setProperty("contentY", list->property("originY").toReal() + qMax(0.0, end));
            return vm->rows()->count() > firstPage;
        }(),
        HomeScreen::loadTimeoutMs);
    QVERIFY(shoot(QStringLiteral("older")));
}
