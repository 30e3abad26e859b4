/*
 * Remembers each message key before awaiting the adapter, so a repeated or overlapping call for
 * the same key shows nothing more.
 */
#include "mailbox/notifications/notification_manager.h"

QCoro::Task<void> NotificationManager::initialize()
{
    co_await m_adapter.initialize();
}

QCoro::Task<void> NotificationManager::notifyNewMail(MailNotificationEvent event)
{
    if (m_shown.contains(event.messageKey))
        co_return;
    m_shown.insert(event.messageKey);
    co_await m_adapter.show(std::move(event));
}
