/*
 * Carries new mail and unread totals from the mailbox to the local adapter, and from there to the
 * platform service and the push coordinator. show() and updateBadge() hand their work to detached
 * coroutines. Each coroutine copies the shared alive flag before its first await and checks it
 * after every await, because the destructor clears the flag and the object may be gone by then.
 * The click callback belongs to the adapter from start() until stop() clears it.
 */
#include "mailbox/notifications/desktop_mail_notifications.h"

#include "foundation/desktop/desktop_bridge.h"
#include "foundation/log.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/sync/background/quiet_hours.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mailbox/notifications/mail_notification_event.h"

DesktopMailNotifications::DesktopMailNotifications(SessionStore &session, Parts parts)
    : m_session(session), m_service(std::move(parts.service)), m_clock(std::move(parts.clock)),
      m_reportUnread(std::move(parts.reportUnread)), m_adapter(*m_service, std::move(parts.identity)),
      m_push(parts.apiBaseUrl, nullptr)
{}

DesktopMailNotifications::~DesktopMailNotifications()
{
    *m_alive = false;
}

QDateTime DesktopMailNotifications::_now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void DesktopMailNotifications::start(OpenMessage open)
{
    m_adapter.setOpenCallback(open);
    // Runs detached; the adapter logs a failed initialisation itself, and the next show() tries
    // again.
    UncaughtErrors::runDetached(m_manager.initialize());
    m_push.start([open](const QVariantMap &data) {
        QString key = data.value(QStringLiteral("message_key")).toString();
        if (key.isEmpty())
            key = data.value(QStringLiteral("account_email")).toString() + QStringLiteral("::inbox::");
        if (open)
            open(key);
    });
}

void DesktopMailNotifications::show(const QList<StoredMailNotification> &notifications)
{
    if (!notifications.isEmpty())
        UncaughtErrors::runDetached(showBatch(notifications));
}

QCoro::Task<void> DesktopMailNotifications::showBatch(QList<StoredMailNotification> notifications)
{
    // Copied before the first await so the check still works after this object is destroyed.
    auto alive = m_alive;
    if (notifications.isEmpty())
        co_return;
    try {
        const NotificationPreferences preferences = co_await m_session.readNotificationPreferences();
        if (!*alive || !preferences.enabled)
            co_return;
        SyncPreferencesStore syncStore(m_session.secureStore());
        const SyncPreferences sync = co_await syncStore.read();
        // Quiet hours are judged by the time of the injected clock at the moment the batch is
        // shown, not when the mail arrived.
        if (!*alive || QuietHours::isQuiet(sync, _now().time()))
            co_return;
        const SecurityPreferences security = co_await m_session.readSecurityPreferences();
        if (!*alive)
            co_return;
        m_adapter.setPreview(preferences.preview);
        m_adapter.setSound(preferences.sound);
        m_adapter.setHideContent(security.hideNotificationPreview);
        // For example, eight notifications give five shown and the last three in list order
        // dropped.
        const int count = qMin(int(notifications.size()), maxPerBatch);
        for (int i = 0; i < count; ++i) {
            const MailNotificationEvent event = MailNotificationEvent::fromStored(notifications.at(i));
            // Notifications are shown one at a time, and a destroyed owner stops the batch
            // partway.
            co_await m_manager.notifyNewMail(event);
            if (!*alive)
                co_return;
        }
    } catch (...) {
        // A failure while reading the preferences or notifying ends the rest of the batch, and it
        // is only logged.
        logLine("vontari.notifications", UncaughtErrors::describe(std::current_exception()));
    }
}

void DesktopMailNotifications::dismiss(const QStringList &messageKeys)
{
    if (messageKeys.isEmpty())
        return;
    m_push.withdraw(messageKeys);
    UncaughtErrors::runDetached(m_adapter.cancelKeys(messageKeys));
}

void DesktopMailNotifications::updateBadge(int totalUnread)
{
    m_push.reportBadge(totalUnread);
    UncaughtErrors::runDetached(reportUnread(totalUnread));
}

QCoro::Task<void> DesktopMailNotifications::reportUnread(int totalUnread)
{
    auto alive = m_alive;
    // Only the latest total is kept. If 3 is being reported and 5 then 7 arrive during the await,
    // the loop reports 3 and then 7; 5 is never sent.
    m_unread = totalUnread;
    if (m_reportingUnread)
        co_return; // the report under way sends the latest number when it is done
    m_reportingUnread = true;
    while (m_unread) {
        const int unread = *m_unread;
        m_unread.reset();
        bool badge = true;
        try {
            const NotificationPreferences preferences = co_await m_session.readNotificationPreferences();
            badge = preferences.badge;
        } catch (...) {
            // Reads answer defaults; the badge stays on.
        }
        if (!*alive)
            co_return;
        // With the badge preference off, the tray gets 0 rather than keeping a stale number.
        const int shown = badge ? unread : 0;
        if (m_reportUnread)
            m_reportUnread(shown);
        else
            DesktopBridge::setUnreadCount(shown);
    }
    m_reportingUnread = false;
}

void DesktopMailNotifications::refreshPush(bool force)
{
    UncaughtErrors::runDetached(m_push.refresh(force));
}

void DesktopMailNotifications::stop()
{
    // The opener belongs to the mailbox that started this; a click from now on opens nothing.
    m_adapter.setOpenCallback({});
    // The push coordinator is disposed here, but the adapter and the service stay alive until
    // destruction.
    m_push.dispose();
}
