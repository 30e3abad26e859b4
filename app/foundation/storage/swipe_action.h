#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a swipe on a message row does. Stored by member name; `delete_` is stored as "delete".
enum class SwipeAction {
    archive,
    delete_,
    toggleRead,
    markRead,
    markUnread,
    flag,
    pin,
    snooze,
    move,
    spam,
    blockSender,
    none,
};

// Every member in declaration order.
const QList<SwipeAction> &allSwipeActions();
QString swipeActionName(SwipeAction action);
std::optional<SwipeAction> swipeActionFromName(const QString &name);
// The label shown to users, in the current language.
QString label(SwipeAction action);
