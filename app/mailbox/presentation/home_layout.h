#pragma once

#include <QString>
#include <QtGlobal>

// The three arrangements of the mailbox screen, chosen from the available width.
enum class HomeLayout {
    wide,   // sidebar, list and reading pane side by side; keyboard shortcuts on
    medium, // app bar, drawer, list at a fixed width beside the reading pane
    narrow, // app bar, drawer, list or reading pane
};

QString homeLayoutName(HomeLayout layout);

// Width thresholds and pane bounds of the mailbox screen.
class HomeLayoutRules {
public:
    static constexpr qreal wideMinWidth = 1120;
    static constexpr qreal mediumMinWidth = 760;
    static constexpr qreal mediumListWidth = 410;
    static constexpr qreal initialSidebarWidth = 286;
    static constexpr qreal initialListWidth = 470;
    static constexpr qreal sidebarMinWidth = 240;
    static constexpr qreal listMinWidth = 360;

    static HomeLayout forWidth(qreal width);
    // clamp(0.32·w, 240, 390) and clamp(0.48·w, 360, 720).
    static qreal sidebarMaxWidth(qreal width);
    static qreal listMaxWidth(qreal width);
    // A pane width brought into [minimum, maximum for this window width].
    static qreal clampSidebarWidth(qreal sidebarWidth, qreal width);
    static qreal clampListWidth(qreal listWidth, qreal width);
};
