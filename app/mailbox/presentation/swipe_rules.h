#pragma once

#include "foundation/storage/swipe_preferences.h"

#include <QString>

// Which ways a message row may be swiped.
enum class SwipeDirections { none, startToEnd, endToStart, both };

// The background panel colour family of a swipe action.
enum class SwipeTone { error, tertiary, secondary, primary };

QString swipeDirectionsName(SwipeDirections directions);
QString swipeToneName(SwipeTone tone);

// Swipe decisions of a message row, from the stored swipe preferences.
class SwipeRules {
public:
    static constexpr qreal dismissThreshold = 0.25; // of the row's width, either way
    static constexpr qreal longThreshold = 0.6;

    // None when all four slots are none; only left-to-right when both left slots are none; only
    // right-to-left when both right slots are none; else both.
    static SwipeDirections directions(const SwipePreferences &preferences);
    static bool isLong(qreal progress) { return progress >= longThreshold; }
    // A left-to-right swipe uses the right slots, right-to-left the left slots. A long swipe takes the long
    // action unless it is none (then the short one); a short swipe the short action unless it is none.
    static SwipeAction actionFor(const SwipePreferences &preferences, bool leftToRight, bool longSwipe);
    static SwipeTone tone(SwipeAction action);
    // The action's label; toggleRead names what it will do to this message.
    static QString label(SwipeAction action, bool messageSeen);
    // The name of the action's icon (as the mailbox screen's icons are named), matching the label.
    static QString icon(SwipeAction action, bool messageSeen);
};
