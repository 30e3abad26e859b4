#pragma once

#include <QCoroTask>
#include <QString>

class DesktopChannel;
class QWindow;

// The module's side of the "vontari_mail/desktop" channel. Calls never fail: host errors are swallowed.
class DesktopBridge {
public:
    // The host's channel, or null (harnesses without a host).
    static void attach(DesktopChannel *channel);

    // Sends the language to the host unless it is the last one sent; the code is recorded before the call,
    // so a failed send is not repeated for the same code.
    static QCoro::Task<void> setLanguage(QString code);
    static QCoro::Task<void> showWindow();
    // Tells the host how many messages are unread (its tray tooltip shows the number; 0 shows none),
    // unless that is the last number sent.
    static void setUnreadCount(int unread);

    // Forgets the last language sent (for a fresh harness).
    static void reset();
};

// Restores a minimised window, shows and maximises a hidden one, then focuses it. Never fails.
QCoro::Task<void> bringAppWindowToFront(QWindow *window);
