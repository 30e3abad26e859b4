/*
 * Forwards language, window and unread-count requests to the attached host channel. Requests are
 * dropped when no channel is attached, and replies and thrown exceptions are ignored. The last
 * language and count sent are kept in file-level state, so repeats are not sent again until
 * reset().
 */
#include "foundation/desktop/desktop_bridge.h"

#include "foundation/desktop/desktop_channel.h"
#include "foundation/log.h"

#include <QWindow>

#include <optional>

namespace {
DesktopChannel *g_channel = nullptr;
std::optional<QString> g_lastLanguageSent;
std::optional<int> g_lastUnreadSent;

void callHost(const QString &method, const QVariant &argument)
{
    if (!g_channel)
        return;
    try {
        // The reply is discarded, error kinds included.
        g_channel->call(method, argument);
    } catch (...) {
        // The host's answer does not matter to the caller.
    }
}
} // namespace

void DesktopBridge::attach(DesktopChannel *channel)
{
    g_channel = channel;
}

void DesktopBridge::reset()
{
    g_lastLanguageSent.reset();
    g_lastUnreadSent.reset();
}

QCoro::Task<void> DesktopBridge::setLanguage(QString code)
{
    if (g_lastLanguageSent == code)
        co_return;
    g_lastLanguageSent = code;
    callHost(QStringLiteral("setLanguage"), code);
    co_return;
}

QCoro::Task<void> DesktopBridge::showWindow()
{
    callHost(QStringLiteral("showWindow"), QVariant());
    co_return;
}

void DesktopBridge::setUnreadCount(int unread)
{
    // Negative counts are sent as 0, so -3 becomes 0 and matches a previous 0.
    unread = qMax(0, unread);
    if (g_lastUnreadSent == unread)
        return;
    g_lastUnreadSent = unread;
    callHost(QStringLiteral("setUnreadCount"), unread);
}

QCoro::Task<void> bringAppWindowToFront(QWindow *window)
{
    if (!window) {
        logLine("vontari.window", QStringLiteral("bring to front failed: no window"));
        co_return;
    }
    if (window->isVisible()) {
        // On a visible window only the minimised flag is cleared; its other states stay.
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    } else {
        window->show();
        window->showMaximized();
    }
    window->requestActivate();
    window->raise();
    co_return;
}
