#pragma once

#include "mailbox/notifications/desktop_notification_service.h"
#include "mailbox/notifications/mail_notification_event.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Shows new-mail notifications through the platform's notification service and hands a click back to the
// mailbox. The service is initialised once per run: a failed attempt is logged and tried again by the next
// show. A notification is titled with its sender (the account's address when the sender is blank); its
// body is the subject and, with the preview switch on, the preview on a line of its own. With previews
// hidden by the lock settings only the application's name and a plain "New email" are shown. Every failure
// of the service is a "[vontari.notifications] " line; none reaches the user. Lives on the UI thread.
class LocalNotificationAdapter {
public:
    using OpenCallback = std::function<void(const QString &messageKey)>;

    // service must outlive the adapter.
    explicit LocalNotificationAdapter(DesktopNotificationService &service,
                                      NotificationIdentity identity = {});
    ~LocalNotificationAdapter();

    void setOpenCallback(OpenCallback open) { m_open = std::move(open); }
    void setPreview(bool preview) { m_preview = preview; }
    bool preview() const { return m_preview; }
    void setSound(bool sound) { m_sound = sound; }
    bool sound() const { return m_sound; }
    // Nothing of the message (sender, subject, preview) is shown while set.
    void setHideContent(bool hide) { m_hideContent = hide; }
    bool hideContent() const { return m_hideContent; }
    bool isInitialized() const { return m_initialized; }

    // Initialises the service (concurrent callers share one attempt); a run started by a click on a
    // notification opens its message now.
    QCoro::Task<void> initialize();
    QCoro::Task<void> show(MailNotificationEvent event);
    // Withdraws the notifications of these message keys, one after another; failures are ignored.
    QCoro::Task<void> cancelKeys(QStringList keys);

    // What show() hands to the service for an event (pure; for tests).
    DesktopNotification notificationFor(const MailNotificationEvent &event) const;

private:
    QCoro::Task<void> _initialize();
    void _respond(const QString &payload);

    DesktopNotificationService &m_service;
    NotificationIdentity m_identity;
    OpenCallback m_open;
    bool m_preview = true;
    bool m_sound = true;
    bool m_hideContent = false;
    bool m_initialized = false;
    bool m_initializing = false;
    QFuture<void> m_initializingDone;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
