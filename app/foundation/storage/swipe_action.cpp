/*
 * Maps each swipe action to its stored name and back, and to the label shown on screen.
 * allSwipeActions is the single list that swipeActionFromName searches. An enumerator absent from
 * that list could still be written by swipeActionName but never read back. The stored names are
 * the persistence format for swipe preferences. The labels come from AppText::tr with an English
 * text and its translation.
 */
#include "foundation/storage/swipe_action.h"

#include "foundation/localization.h"

const QList<SwipeAction> &allSwipeActions()
{
    // The list must hold every enumerator, because reading a stored name only finds what appears
    // here. The function-local static is built once, on first use.
    static const QList<SwipeAction> members{
        SwipeAction::archive,    SwipeAction::delete_, SwipeAction::toggleRead,  SwipeAction::markRead,
        SwipeAction::markUnread, SwipeAction::flag,    SwipeAction::pin,         SwipeAction::snooze,
        SwipeAction::move,       SwipeAction::spam,    SwipeAction::blockSender, SwipeAction::none,
    };
    return members;
}

QString swipeActionName(SwipeAction action)
{
    // These strings are what is saved. Renaming one makes previously saved preferences read as the
    // slot's default.
    switch (action) {
    case SwipeAction::archive:
        return QStringLiteral("archive");
    case SwipeAction::delete_:
        return QStringLiteral("delete");
    case SwipeAction::toggleRead:
        return QStringLiteral("toggleRead");
    case SwipeAction::markRead:
        return QStringLiteral("markRead");
    case SwipeAction::markUnread:
        return QStringLiteral("markUnread");
    case SwipeAction::flag:
        return QStringLiteral("flag");
    case SwipeAction::pin:
        return QStringLiteral("pin");
    case SwipeAction::snooze:
        return QStringLiteral("snooze");
    case SwipeAction::move:
        return QStringLiteral("move");
    case SwipeAction::spam:
        return QStringLiteral("spam");
    case SwipeAction::blockSender:
        return QStringLiteral("blockSender");
    case SwipeAction::none:
        return QStringLiteral("none");
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which would then
    // be stored as "none".
    return QStringLiteral("none");
}

std::optional<SwipeAction> swipeActionFromName(const QString &name)
{
    // The search is linear and case-sensitive with no trimming: "Archive" or " archive" gives
    // none.
    for (const SwipeAction action : allSwipeActions()) {
        if (swipeActionName(action) == name) {
            return action;
        }
    }
    return std::nullopt;
}

// Each case passes English text first and its translation second to AppText::tr.
QString label(SwipeAction action)
{
    switch (action) {
    case SwipeAction::archive:
        return AppText::tr(QStringLiteral("Archive"), QStringLiteral("Arkivo"));
    case SwipeAction::delete_:
        return AppText::tr(QStringLiteral("Delete"), QStringLiteral("Fshi"));
    case SwipeAction::toggleRead:
        return AppText::tr(QStringLiteral("Read / Unread"), QStringLiteral("Lexuar / Palexuar"));
    case SwipeAction::markRead:
        return AppText::tr(QStringLiteral("Mark read"), QStringLiteral("Shëno si të lexuar"));
    case SwipeAction::markUnread:
        return AppText::tr(QStringLiteral("Mark unread"), QStringLiteral("Shëno si të palexuar"));
    case SwipeAction::flag:
        // The flag action is shown as "Star" but stored as "flag".
        return AppText::tr(QStringLiteral("Star"), QStringLiteral("Yll"));
    case SwipeAction::pin:
        return AppText::tr(QStringLiteral("Pin"), QStringLiteral("Fikso"));
    case SwipeAction::snooze:
        return AppText::tr(QStringLiteral("Snooze"), QStringLiteral("Shty"));
    case SwipeAction::move:
        return AppText::tr(QStringLiteral("Move to folder"), QStringLiteral("Zhvendos në folder"));
    case SwipeAction::spam:
        return AppText::tr(QStringLiteral("Spam"), QStringLiteral("Spam"));
    case SwipeAction::blockSender:
        return AppText::tr(QStringLiteral("Block sender"), QStringLiteral("Blloko dërguesin"));
    case SwipeAction::none:
        return AppText::tr(QStringLiteral("None"), QStringLiteral("Asnjë"));
    }
    // A value outside the enumerators gets an empty label.
    return QString();
}
