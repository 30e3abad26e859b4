#pragma once

#include "mailbox/notifications/local_notification_adapter.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

// Shows each new message at most once per run of the program: the keys shown are remembered (never
// forgotten, never stored), and a key is taken before the show starts, so two quick calls show one
// notification. Lives on the UI thread.
class NotificationManager {
public:
    // adapter must outlive the manager.
    explicit NotificationManager(LocalNotificationAdapter &adapter) : m_adapter(adapter) {}

    QCoro::Task<void> initialize();
    QCoro::Task<void> notifyNewMail(MailNotificationEvent event);
    bool wasShown(const QString &messageKey) const { return m_shown.contains(messageKey); }

private:
    LocalNotificationAdapter &m_adapter;
    QSet<QString> m_shown;
};
