/*
 * Copies the five fields a stored notification shares with an event, in the struct's field order.
 */
#include "mailbox/notifications/mail_notification_event.h"

MailNotificationEvent MailNotificationEvent::fromStored(const StoredMailNotification &notification)
{
    return {notification.accountEmail, notification.sender, notification.subject, notification.preview,
            notification.messageKey};
}
