#pragma once

#include "mailbox/notifications/desktop_notification_service.h"

#include <QString>

// The Windows toast of a notification as its XML: the generic template with the title and the body (each
// line of the body its own text element), the payload as the launch argument of the toast and of its one
// "Open" button, foreground activation. Every text and attribute is XML-escaped, so a subject cannot add
// elements. No audio element: the toast plays the system's sound, as the notification settings decide.
namespace ToastContent {
QString xml(const DesktopNotification &notification);
QString escape(const QString &text);
} // namespace ToastContent
