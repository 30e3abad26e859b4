#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "mailbox/notifications/desktop_notification_service.h"

#include <memory>

// Desktop notifications on Windows: toasts of the Windows Runtime under the taskbar identity "Vontari.Mail"
// (the host sets it for the process; the Start-menu shortcut that carries it and the activator's class id
// is the installer's). A click while the program runs comes back through the toast's Activated event; a run
// started by a click finds the payload in its arguments ("-ToastActivated" followed by the toast's launch
// argument, as the activator passes it).
class WindowsToastService : public DesktopNotificationService {
public:
    WindowsToastService();
    ~WindowsToastService() override;

    QCoro::Task<void> initialize(NotificationIdentity identity, Response onResponse) override;
    QCoro::Task<NotificationLaunch> launchDetails() override;
    QCoro::Task<void> show(DesktopNotification notification) override;
    QCoro::Task<void> cancel(int id) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

#endif
