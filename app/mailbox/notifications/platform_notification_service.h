#pragma once

#include "mailbox/notifications/desktop_notification_service.h"

#include <memory>

// The platform's notification service: Windows toasts on Windows, freedesktop notifications over the D-Bus
// session bus elsewhere.
std::unique_ptr<DesktopNotificationService> makePlatformNotificationService();
