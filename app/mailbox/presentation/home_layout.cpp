/*
 * Chooses the screen arrangement from the window width and keeps the sidebar and list panes inside
 * bounds that scale with it.
 */
#include "mailbox/presentation/home_layout.h"

#include <algorithm>

QString homeLayoutName(HomeLayout layout)
{
    switch (layout) {
    case HomeLayout::wide:
        return QStringLiteral("wide");
    case HomeLayout::medium:
        return QStringLiteral("medium");
    case HomeLayout::narrow:
        return QStringLiteral("narrow");
    }
    return QStringLiteral("narrow");
}

HomeLayout HomeLayoutRules::forWidth(qreal width)
{
    // Example: 1120 is wide, 1119.5 and 760 are medium, 759 is narrow.
    if (width >= wideMinWidth)
        return HomeLayout::wide;
    if (width >= mediumMinWidth)
        return HomeLayout::medium;
    return HomeLayout::narrow;
}

qreal HomeLayoutRules::sidebarMaxWidth(qreal width)
{
    // Example: 1000 gives 320; 600 gives 192, raised to 240; 1500 gives 480, lowered to 390.
    return std::clamp(0.32 * width, sidebarMinWidth, qreal(390));
}

qreal HomeLayoutRules::listMaxWidth(qreal width)
{
    return std::clamp(0.48 * width, listMinWidth, qreal(720));
}

qreal HomeLayoutRules::clampSidebarWidth(qreal sidebarWidth, qreal width)
{
    // The upper bound never falls below the minimum, so std::clamp always gets lo <= hi.
    return std::clamp(sidebarWidth, sidebarMinWidth, sidebarMaxWidth(width));
}

qreal HomeLayoutRules::clampListWidth(qreal listWidth, qreal width)
{
    return std::clamp(listWidth, listMinWidth, listMaxWidth(width));
}
