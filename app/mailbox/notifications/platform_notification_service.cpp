/*
 * Chooses the notification service at compile time: the toast service on Windows, the freedesktop
 * one on every other platform. The caller owns the returned object.
 */
#include "mailbox/notifications/platform_notification_service.h"

#ifdef Q_OS_WIN
#include "mailbox/notifications/windows_toast_service.h"
#else
#include "mailbox/notifications/freedesktop_notification_service.h"
#endif

std::unique_ptr<DesktopNotificationService> makePlatformNotificationService()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsToastService>();
#else
    return std::make_unique<FreedesktopNotificationService>();
#endif
}
