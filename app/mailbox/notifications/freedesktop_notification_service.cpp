/*
 * Talks to the freedesktop notification server over D-Bus. initialize() finds the session bus,
 * reads the server's capabilities and subscribes to its signals; show() and cancel() send Notify
 * and CloseNotification. Three hashes link the caller's id, the server's number and the payload.
 * show() fills them, and _forget() clears them on cancel, when the server hands out a new number,
 * and on NotificationClosed. Only initialize() or the bus-taking constructor sets the bus, so
 * show() and cancel() need one of them first.
 */
#include "mailbox/notifications/freedesktop_notification_service.h"

#include "mailbox/notifications/notification_markup.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QVariantMap>

namespace {
constexpr const char *interfaceName = "org.freedesktop.Notifications";
const QString defaultAction = QStringLiteral("default");

QString describeError(const QDBusMessage &reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}
} // namespace

FreedesktopNotificationService::FreedesktopNotificationService(QObject *parent) : QObject(parent) {}

FreedesktopNotificationService::FreedesktopNotificationService(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{}

QCoro::Task<QDBusMessage> FreedesktopNotificationService::_call(QDBusMessage message)
{
    // A call that times out comes back as an error message rather than an exception, and the
    // callers treat it as a failure.
    QDBusPendingCall pending = m_bus->asyncCall(message, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    co_return reply;
}

QCoro::Task<void> FreedesktopNotificationService::initialize(NotificationIdentity identity,
                                                             Response onResponse)
{
    if (!m_bus) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // The early error needs both signs of a bus to be missing; a bus address alone, or the
        // socket alone, is enough to try connecting.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
            (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
            throw NotificationServiceError(NotificationServiceError::Kind::unavailable,
                                           QStringLiteral("no session bus"));
        m_bus = QDBusConnection::sessionBus();
    }
    // Covers an injected bus that is not connected as well as a session bus that failed to
    // connect.
    if (!m_bus->isConnected()) {
        const QString detail = QStringLiteral("no session bus: ") + m_bus->lastError().message();
        throw NotificationServiceError(NotificationServiceError::Kind::unavailable, detail);
    }
    QDBusMessage request =
        QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                       QLatin1String(interfaceName), QStringLiteral("GetCapabilities"));
    // GetCapabilities also serves as the check that a server answers; an error reply or a timeout
    // means it is unavailable.
    const QDBusMessage reply = co_await _call(request);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString detail = describeError(reply);
        throw NotificationServiceError(NotificationServiceError::Kind::unavailable, detail);
    }
    // The list is empty when the reply carries no argument, so show() then sends neither markup
    // nor actions.
    m_capabilities = reply.arguments().value(0).toStringList();
    m_identity = std::move(identity);
    m_onResponse = std::move(onResponse);
    // Signals are subscribed once per object; calling initialize() again only replaces the
    // identity, the callback and the capabilities.
    if (!m_signalsConnected) {
        const QString service = QLatin1String(serviceName);
        const QString path = QLatin1String(objectPath);
        const QString iface = QLatin1String(interfaceName);
        // The && short-circuits, so NotificationClosed is not subscribed when the ActionInvoked
        // subscription fails.
        m_signalsConnected = m_bus->connect(service, path, iface, QStringLiteral("ActionInvoked"), this,
                                            SLOT(onActionInvoked(uint, QString))) &&
                             m_bus->connect(service, path, iface, QStringLiteral("NotificationClosed"), this,
                                            SLOT(onNotificationClosed(uint, uint)));
        // The result is ignored: failing to subscribe to ActivationToken does not count as a
        // failure of initialisation.
        m_bus->connect(service, path, iface, QStringLiteral("ActivationToken"), this,
                       SLOT(onActivationToken(uint, QString)));
        if (!m_signalsConnected) {
            const QString detail =
                QStringLiteral("cannot listen to the service: ") + m_bus->lastError().message();
            throw NotificationServiceError(NotificationServiceError::Kind::unavailable, detail);
        }
    }
}

QCoro::Task<NotificationLaunch> FreedesktopNotificationService::launchDetails()
{
    co_return NotificationLaunch{};
}

QCoro::Task<void> FreedesktopNotificationService::show(DesktopNotification notification)
{
    const bool markup = m_capabilities.contains(QStringLiteral("body-markup"));
    // With markup the body is escaped so the server does not read message text as tags; without
    // markup it gets plain text.
    const QString body =
        markup ? NotificationMarkup::escape(notification.body) : NotificationMarkup::plain(notification.body);
    QStringList actions;
    if (m_capabilities.contains(QStringLiteral("actions")))
        actions << defaultAction << notification.openLabel;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_identity.desktopEntry);
    hints.insert(QStringLiteral("category"), QStringLiteral("email.arrived"));
    // In the notification spec, urgency byte 1 is "normal".
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-email"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    // 0 asks the server for a new notification; a stored number asks it to replace the one shown
    // for this id.
    const uint replaces = m_serverIdOf.value(notification.id, 0);
    QDBusMessage request =
        QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                       QLatin1String(interfaceName), QStringLiteral("Notify"));
    // The arguments follow Notify's order. The title is always sent as plain text, and -1 leaves
    // the expiry to the server.
    request << m_identity.appName << replaces << m_identity.iconName
            << NotificationMarkup::plain(notification.title) << body << actions << hints << -1;
    const QDBusMessage reply = co_await _call(request);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString detail = describeError(reply);
        throw NotificationServiceError(NotificationServiceError::Kind::refused, detail);
    }
    const uint serverId = reply.arguments().value(0).toUInt();
    // When the server answers a replace with a new number, the old number's entries are dropped,
    // so a late signal for it finds no payload.
    if (replaces != 0 && replaces != serverId)
        _forget(replaces);
    m_serverIdOf.insert(notification.id, serverId);
    m_idOf.insert(serverId, notification.id);
    m_payloadOf.insert(serverId, notification.payload);
}

QCoro::Task<void> FreedesktopNotificationService::cancel(int id)
{
    // An id that was never shown, or whose notification is already closed, needs no bus call.
    const uint serverId = m_serverIdOf.value(id, 0);
    if (serverId == 0)
        co_return;
    // The entries are dropped before the call, so they are gone even when the server refuses and
    // this throws.
    _forget(serverId);
    QDBusMessage request =
        QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                       QLatin1String(interfaceName), QStringLiteral("CloseNotification"));
    request << serverId;
    const QDBusMessage reply = co_await _call(request);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString detail = describeError(reply);
        throw NotificationServiceError(NotificationServiceError::Kind::refused, detail);
    }
}

void FreedesktopNotificationService::_forget(uint serverId)
{
    const auto id = m_idOf.constFind(serverId);
    if (id != m_idOf.constEnd()) {
        // The forward entry is removed only while it still names this server number, so a newer
        // number kept for the same id survives.
        if (m_serverIdOf.value(*id) == serverId)
            m_serverIdOf.remove(*id);
        m_idOf.erase(id);
    }
    m_payloadOf.remove(serverId);
}

void FreedesktopNotificationService::onActionInvoked(uint serverId, const QString &actionKey)
{
    // Other programs' notifications are announced on the same bus: only ours have a payload here.
    const auto payload = m_payloadOf.constFind(serverId);
    // Only the "default" action opens the message; any other action key on our own notification is
    // ignored.
    if (payload == m_payloadOf.constEnd() || actionKey != defaultAction)
        return;
    const QString opened = *payload;
    if (m_onResponse && !opened.isEmpty())
        m_onResponse(opened);
}

void FreedesktopNotificationService::onNotificationClosed(uint serverId, uint)
{
    // The close reason does not matter: after any close, later signals for that number find
    // nothing.
    _forget(serverId);
}

// The token is put in the process environment as XDG_ACTIVATION_TOKEN; tokens for server numbers
// with no payload here are ignored.
void FreedesktopNotificationService::onActivationToken(uint serverId, const QString &token)
{
    // Wayland compositors let a window come forward only with the token of the click that asked for it.
    if (m_payloadOf.contains(serverId) && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}
