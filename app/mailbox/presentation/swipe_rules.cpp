/*
 * Turns stored swipe preferences into row swipe behaviour: allowed directions, the action for a
 * gesture, its colour family, label and icon. The name functions turn the enums into the strings
 * the screens use.
 */
#include "mailbox/presentation/swipe_rules.h"

#include "foundation/localization.h"

QString swipeDirectionsName(SwipeDirections directions)
{
    switch (directions) {
    case SwipeDirections::none:
        return QStringLiteral("none");
    case SwipeDirections::startToEnd:
        return QStringLiteral("startToEnd");
    case SwipeDirections::endToStart:
        return QStringLiteral("endToStart");
    case SwipeDirections::both:
        return QStringLiteral("both");
    }
    // Reached only for a value outside the enum's listed cases.
    return QStringLiteral("none");
}

QString swipeToneName(SwipeTone tone)
{
    switch (tone) {
    case SwipeTone::error:
        return QStringLiteral("error");
    case SwipeTone::tertiary:
        return QStringLiteral("tertiary");
    case SwipeTone::secondary:
        return QStringLiteral("secondary");
    case SwipeTone::primary:
        return QStringLiteral("primary");
    }
    // Reached only for a value outside the enum's listed cases.
    return QStringLiteral("primary");
}

SwipeDirections SwipeRules::directions(const SwipePreferences &p)
{
    const bool rightNone = p.rightShort == SwipeAction::none && p.rightLong == SwipeAction::none;
    const bool leftNone = p.leftShort == SwipeAction::none && p.leftLong == SwipeAction::none;
    if (rightNone && leftNone)
        return SwipeDirections::none;
    // A left-to-right swipe uses the right slots, so empty left slots leave only startToEnd.
    if (leftNone)
        return SwipeDirections::startToEnd;
    if (rightNone)
        return SwipeDirections::endToStart;
    return SwipeDirections::both;
}

SwipeAction SwipeRules::actionFor(const SwipePreferences &p, bool leftToRight, bool longSwipe)
{
    const SwipeAction shortAction = leftToRight ? p.rightShort : p.leftShort;
    const SwipeAction longAction = leftToRight ? p.rightLong : p.leftLong;
    // Example: with the long slot none and the short slot archive, a long swipe still archives.
    if (longSwipe)
        return longAction != SwipeAction::none ? longAction : shortAction;
    return shortAction != SwipeAction::none ? shortAction : longAction;
}

SwipeTone SwipeRules::tone(SwipeAction action)
{
    switch (action) {
    case SwipeAction::delete_:
    case SwipeAction::spam:
    case SwipeAction::blockSender:
        return SwipeTone::error;
    case SwipeAction::archive:
    case SwipeAction::move:
        return SwipeTone::tertiary;
    case SwipeAction::flag:
    case SwipeAction::pin:
    case SwipeAction::snooze:
        return SwipeTone::secondary;
    // Covers every action not listed, including the read actions and none.
    default:
        return SwipeTone::primary;
    }
}

QString SwipeRules::label(SwipeAction action, bool messageSeen)
{
    // A seen message gets "Mark unread", because toggling will clear its seen state.
    if (action == SwipeAction::toggleRead)
        return messageSeen ? AppText::tr(QStringLiteral("Mark unread"), QStringLiteral("Shëno pa lexuar"))
                           : AppText::tr(QStringLiteral("Mark read"), QStringLiteral("Shëno të lexuar"));
    return ::label(action);
}

QString SwipeRules::icon(SwipeAction action, bool messageSeen)
{
    switch (action) {
    case SwipeAction::spam:
        return QStringLiteral("report");
    case SwipeAction::blockSender:
        return QStringLiteral("block");
    case SwipeAction::markRead:
        return QStringLiteral("read");
    case SwipeAction::markUnread:
        return QStringLiteral("unread");
    case SwipeAction::toggleRead:
        // Mirrors label: a seen message shows the unread icon, the state it will move to.
        return messageSeen ? QStringLiteral("unread") : QStringLiteral("read");
    case SwipeAction::none:
        // An empty name means no icon for an empty slot.
        return QString();
    default:
        // Archive, delete, flag, move, pin and snooze have icons of their own names.
        return swipeActionName(action);
    }
}
