/*
 * Turns mail events into desktop notifications and routes clicks on them back to the open
 * callback. initialize() lets only one _initialize() run at a time, and callers who arrive
 * meanwhile wait on that attempt's future. A failure leaves m_initialized false, so the next
 * show() tries again. Callbacks handed to the service check the alive flag, so a click that comes
 * after destruction does nothing.
 */
#include "mailbox/notifications/local_notification_adapter.h"

#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/notifications/notification_ids.h"

#include <QCoroFuture>
#include <QPromise>

namespace {
void logFailure(const QString &what, std::exception_ptr error)
{
    logLine("vontari.notifications", what + UncaughtErrors::describe(error));
}
} // namespace

LocalNotificationAdapter::LocalNotificationAdapter(DesktopNotificationService &service,
                                                   NotificationIdentity identity)
    : m_service(service), m_identity(std::move(identity))
{}

LocalNotificationAdapter::~LocalNotificationAdapter()
{
    *m_alive = false;
}

QCoro::Task<void> LocalNotificationAdapter::initialize()
{
    if (m_initialized)
        co_return;
    if (m_initializing) {
        // Another caller's attempt is under way: its outcome is this call's.
        QFuture<void> done = m_initializingDone;
        // The waiter returns whether or not the shared attempt succeeded; show() checks
        // m_initialized afterwards.
        co_await done;
        co_return;
    }
    auto alive = m_alive;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The future is published before m_initializing is set, so anyone who sees the flag has
    // something to wait on.
    m_initializingDone = promise->future();
    m_initializing = true;
    try {
        co_await _initialize();
    } catch (...) {
        logFailure(QStringLiteral("initialize failed: "), std::current_exception());
    }
    // The promise is owned by this coroutine, so it is finished and its waiters wake even when the
    // adapter is already gone.
    if (*alive)
        m_initializing = false;
    promise->finish();
}

QCoro::Task<void> LocalNotificationAdapter::_initialize()
{
    auto alive = m_alive;
    const NotificationIdentity identity = m_identity;
    DesktopNotificationService::Response respond = [this, alive](const QString &payload) {
        if (*alive)
            _respond(payload);
    };
    // An exception here skips the rest and reaches initialize(), which logs it.
    co_await m_service.initialize(identity, std::move(respond));
    if (!*alive)
        co_return;
    try {
        const NotificationLaunch launch = co_await m_service.launchDetails();
        if (*alive && launch.launchedByNotification && !launch.payload.isEmpty() && m_open) {
            try {
                m_open(launch.payload);
            } catch (...) {
                // The mailbox's opening is its own affair.
            }
        }
    } catch (...) {
        // Not knowing how the program was started changes nothing.
    }
    // This is also reached when reading the launch details failed, so such a failure does not
    // block initialisation.
    if (*alive)
        m_initialized = true;
}

void LocalNotificationAdapter::_respond(const QString &payload)
{
    if (!payload.isEmpty() && m_open)
        m_open(payload);
}

DesktopNotification LocalNotificationAdapter::notificationFor(const MailNotificationEvent &event) const
{
    DesktopNotification notification;
    // The id comes from the message key, so cancelKeys() computes the same number for the same
    // message.
    notification.id = NotificationIds::of(event.messageKey);
    notification.payload = event.messageKey;
    notification.sound = m_sound;
    notification.openLabel = AppText::tr(QStringLiteral("Open"), QStringLiteral("Hap"));
    if (m_hideContent) {
        notification.title = m_identity.appName;
        notification.body = AppText::tr(QStringLiteral("New email"), QStringLiteral("Email i ri"));
        return notification;
    }
    // A sender that is blank or only whitespace falls back to the account's address.
    notification.title = event.sender.trimmed().isEmpty() ? event.accountEmail : event.sender;
    notification.body = event.subject;
    if (m_preview && !event.preview.trimmed().isEmpty())
        notification.body += QLatin1Char('\n') + event.preview;
    return notification;
}

QCoro::Task<void> LocalNotificationAdapter::show(MailNotificationEvent event)
{
    auto alive = m_alive;
    // Initialisation happens lazily on the first show(); if it fails, this event is dropped and
    // nothing is shown.
    if (!m_initialized) {
        co_await initialize();
        if (!*alive || !m_initialized)
            co_return;
    }
    const DesktopNotification notification = notificationFor(event);
    try {
        co_await m_service.show(notification);
    } catch (...) {
        logFailure(QStringLiteral("show failed: "), std::current_exception());
    }
}

QCoro::Task<void> LocalNotificationAdapter::cancelKeys(QStringList keys)
{
    auto alive = m_alive;
    // Nothing is withdrawn before the service has been initialised.
    if (!m_initialized)
        co_return;
    for (const QString &key : keys) {
        try {
            const int id = NotificationIds::of(key);
            // The cancels run one after another; a failure on one key does not stop the keys after
            // it.
            co_await m_service.cancel(id);
        } catch (...) {
            // A notification that cannot be withdrawn stays until the user closes it.
        }
        if (!*alive)
            co_return;
    }
}
