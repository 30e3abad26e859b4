#pragma once

#include "mailbox/notifications/desktop_notification_service.h"
#include "mailbox/notifications/local_notification_adapter.h"
#include "mailbox/notifications/notification_manager.h"
#include "mailbox/push/server_push_coordinator.h"
#include "mailbox/seams/mail_notification_sink.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class SessionStore;

// New-mail notifications of the mailbox on the desktop: the notification manager over the platform's
// service, and the server-push coordinator. Every batch reads the user's choices at the moment it is shown
// (notifications on, quiet hours of the sync settings, sound, preview, and the lock settings' hidden
// previews), so a change in the settings acts on the next message; at most five of a batch are shown. The
// unread total goes to the push coordinator's badge and, while the badge preference is on, to the tray's
// tooltip through the host. Lives on the UI thread, as long as the mailbox screen.
class DesktopMailNotifications : public MailNotificationSink {
public:
    using Clock = std::function<QDateTime()>;
    using UnreadReport = std::function<void(int unread)>;
    static constexpr int maxPerBatch = 5;

    struct Parts {
        std::unique_ptr<DesktopNotificationService> service;
        QString apiBaseUrl;
        // Local time for quiet hours; empty means QDateTime::currentDateTime.
        Clock clock;
        // Where the tray's unread number goes; empty means DesktopBridge::setUnreadCount.
        UnreadReport reportUnread;
        NotificationIdentity identity;
    };

    // session (preferences, and the sync settings in its secure store) must outlive this object.
    DesktopMailNotifications(SessionStore &session, Parts parts);
    ~DesktopMailNotifications() override;

    void start(OpenMessage open) override;
    void show(const QList<StoredMailNotification> &notifications) override;
    void dismiss(const QStringList &messageKeys) override;
    void updateBadge(int totalUnread) override;
    void refreshPush(bool force) override;
    void stop() override;

    // The batch as show() runs it, awaitable (tests).
    QCoro::Task<void> showBatch(QList<StoredMailNotification> notifications);
    // The tray report as updateBadge() runs it, awaitable (tests).
    QCoro::Task<void> reportUnread(int totalUnread);

    LocalNotificationAdapter &adapter() { return m_adapter; }
    NotificationManager &manager() { return m_manager; }
    ServerPushCoordinator &push() { return m_push; }

private:
    QDateTime _now() const;

    SessionStore &m_session;
    std::unique_ptr<DesktopNotificationService> m_service;
    Clock m_clock;
    UnreadReport m_reportUnread;
    LocalNotificationAdapter m_adapter;
    NotificationManager m_manager{m_adapter};
    ServerPushCoordinator m_push;
    std::optional<int> m_unread; // the latest total to report
    bool m_reportingUnread = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
