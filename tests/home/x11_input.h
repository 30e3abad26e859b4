#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

class QQuickItem;
class QWindow;

// Real input through the X server (xdotool over XTEST): keys and pointer events reach the window as a
// user's would, through the window manager's focus, Qt's shortcut map and the focused item. Each call
// returns once xdotool has handed the events to the server; their effect arrives later.
namespace X11Input {

// Runs xdotool with these arguments; false when it failed (its error output goes to the test log).
bool run(const QStringList &arguments);
// Asks the window manager to activate the window and waits until Qt reports it as the focus window.
bool activate(QWindow &window, int timeoutMs = 15000);
// One key or chord in xdotool's names: "Down", "j", "ctrl+n", "Escape", "Tab", "F5".
bool key(const QString &keys);
// A left click in the middle of the item (or at a point of it).
bool click(const QQuickItem *item);
bool click(const QQuickItem *item, QPointF at);
// Wheel steps over the item: positive goes down.
bool wheel(const QQuickItem *item, int steps);

} // namespace X11Input
