#pragma once

#include "mailbox/notifications/desktop_notification_service.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

// Desktop notifications on Linux: the freedesktop.org notification service ("org.freedesktop.Notifications")
// on the session bus, through Qt D-Bus. Initialising asks the server for its capabilities (so a missing
// server is an error there); a notification carries the application's name, icon and launcher entry, the
// "email.arrived" category, one "default" action (what a click does) and the sound switch, and its body is
// escaped when the server reads markup. Clicks come back as ActionInvoked for the server's number of the
// notification, which is kept with the payload until the server reports it closed. A program started by a
// click is not a thing of this service: the launch details are always empty.
class FreedesktopNotificationService : public QObject, public DesktopNotificationService {
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.freedesktop.Notifications";
    static constexpr const char *objectPath = "/org/freedesktop/Notifications";
    static constexpr int callTimeoutMs = 10000;

    // The session bus of the user, taken when initialising: without a bus address and without the
    // runtime folder's bus socket there is none (so nothing starts a bus of its own).
    explicit FreedesktopNotificationService(QObject *parent = nullptr);
    FreedesktopNotificationService(QDBusConnection bus, QObject *parent = nullptr);

    QCoro::Task<void> initialize(NotificationIdentity identity, Response onResponse) override;
    QCoro::Task<NotificationLaunch> launchDetails() override;
    QCoro::Task<void> show(DesktopNotification notification) override;
    QCoro::Task<void> cancel(int id) override;

    QStringList capabilities() const { return m_capabilities; }
    // The server's number of a shown notification; 0 when it is not shown (or was closed).
    uint serverIdOf(int id) const { return m_serverIdOf.value(id, 0); }

private slots:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);
    void onActivationToken(uint serverId, const QString &token);

private:
    QCoro::Task<QDBusMessage> _call(QDBusMessage message);
    void _forget(uint serverId);

    std::optional<QDBusConnection> m_bus;
    NotificationIdentity m_identity;
    Response m_onResponse;
    QStringList m_capabilities;
    bool m_signalsConnected = false;
    QHash<int, uint> m_serverIdOf;
    QHash<uint, int> m_idOf;
    QHash<uint, QString> m_payloadOf;
};
