#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

// The identity the program shows itself with in desktop notifications.
struct NotificationIdentity {
    QString appName = QStringLiteral("Vontari Mail");
    // The taskbar identity (Windows) and the toast activator's class id.
    QString appUserModelId = QStringLiteral("Vontari.Mail");
    QString activatorClsid = QStringLiteral("{6E3B7C41-2F0A-4D8E-9B5C-7A1D3E2F4C60}");
    // The installed launcher entry (without ".desktop") and the icon of the theme (freedesktop).
    QString desktopEntry = QStringLiteral("com.vontari.Mail");
    QString iconName = QStringLiteral("com.vontari.Mail");
};

// One notification to show. id is the caller's own stable number for the message (NotificationIds);
// showing the same id again replaces the earlier notification.
struct DesktopNotification {
    int id = 0;
    QString title;
    QString body;
    QString payload;
    bool sound = true;
    // The label of the action that opens the message.
    QString openLabel;
};

// Whether this run of the program was started by a click on one of its notifications, and its payload.
struct NotificationLaunch {
    bool launchedByNotification = false;
    QString payload;
};

// A failure of the platform's notification service: it is missing, or it refused a call.
class NotificationServiceError : public std::runtime_error {
public:
    enum class Kind { unavailable, refused };
    NotificationServiceError(Kind kind, const QString &detail)
        : std::runtime_error(detail.toStdString()), m_kind(kind)
    {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The operating system's notification service (freedesktop notifications over D-Bus, Windows toasts). Every
// operation may throw NotificationServiceError. Lives on the UI thread.
class DesktopNotificationService {
public:
    // Called with a notification's payload when the user opens it while the program runs.
    using Response = std::function<void(const QString &payload)>;

    virtual ~DesktopNotificationService() = default;
    virtual QCoro::Task<void> initialize(NotificationIdentity identity, Response onResponse) = 0;
    virtual QCoro::Task<NotificationLaunch> launchDetails() = 0;
    virtual QCoro::Task<void> show(DesktopNotification notification) = 0;
    // Withdraws the notification shown under id; an id never shown is no error.
    virtual QCoro::Task<void> cancel(int id) = 0;
};
