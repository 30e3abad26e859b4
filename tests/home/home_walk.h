#pragma once

#include "home_screen.h"

#include <QString>
#include <QTest>

// The walk a user takes through the mailbox screen, shared by the screen tests: All Inboxes, the sidebar
// and a folder, a message opened from the list, back to All Inboxes and down to its older pages. Each
// step checks what the screen shows with Qt Test's macros, so a caller goes on only while the test has not
// failed (HOME_STEP). Screenshots are named prefix + step + "_" + layout + "_" + language.
struct HomeWalk {
    HomeScreen &screen;
    QString language;
    QString shotPrefix;
    bool albanian = false;
    QString layout;
    bool wide = false;
    bool narrow = false;

    HomeWalk(HomeScreen &screen, const QString &language, int width, const QString &shotPrefix);

    QString tag() const { return layout + QLatin1Char('_') + language; }
    bool shoot(const QString &step) const
    {
        return screen.shoot(shotPrefix + step + QLatin1Char('_') + tag());
    }

    // All Inboxes as the screen first shows it: the title, the layout's panes, the rows. Screenshot "inbox".
    void seeAllInboxes();
    // The sidebar (in the drawer unless wide): the account expanded, then Sent opened and listed.
    // Screenshots "sidebar" and "folder".
    void openSentFromSidebar();
    // A click on the list's first row: the reading pane shows the message, laid out for the width.
    void openFirstRow();
    // The open message closed: the list is back.
    void closeMessage();
    // All Inboxes again, its first page loaded from the network.
    void backToAllInboxes();
    // Down to the end of the list: older messages are appended. Screenshot "older".
    void pageDown();
};

// Runs one step of a walk and leaves the test function when it failed.
#define HOME_STEP(step)                                                                                      \
    do {                                                                                                     \
        step;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)
