#pragma once

#include "foundation/storage/stored_mail_notification.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Where new-mail notifications leave the mailbox: the desktop notifications, their taps, server push and the
// badge. DesktopMailNotifications (mailbox/notifications) joins the notification manager and the push
// coordinator here; NoMailNotifications keeps the calls in their places and does nothing (the history is
// still kept by the mailbox).
class MailNotificationSink {
public:
    // A notification tap or push open: the message key ("address::inbox::UID") to open.
    using OpenMessage = std::function<void(const QString &messageKey)>;

    virtual ~MailNotificationSink() = default;

    // At start, after the first load: taps and push opens call `open` from then on.
    virtual void start(OpenMessage open) = 0;
    // New mail found by a background sync, newest first (the display shows at most five, quiet hours
    // and the notification preferences permitting).
    virtual void show(const QList<StoredMailNotification> &notifications) = 0;
    // Messages seen meanwhile: their desktop notifications go (keys lower case, each once).
    virtual void dismiss(const QStringList &messageKeys) = 0;
    // The total unread count changed or the app came back to the foreground.
    virtual void updateBadge(int totalUnread) = 0;
    // The push registration is renewed: on resume, and forced when the accounts or the language changed.
    virtual void refreshPush(bool force) { (void)force; }
    // The mailbox screen goes: a click opens nothing any more and push subscriptions end (shown
    // notifications stay).
    virtual void stop() {}
};

class NoMailNotifications : public MailNotificationSink {
public:
    void start(OpenMessage) override {}
    void show(const QList<StoredMailNotification> &) override {}
    void dismiss(const QStringList &) override {}
    void updateBadge(int) override {}
};
