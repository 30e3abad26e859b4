#pragma once

#include "foundation/storage/stored_mail_notification.h"

#include <QString>

// One new message to announce on the desktop. The subject already carries the "(No subject)" text where the
// message had none; messageKey ("address::inbox::UID") identifies the message and comes back on a click.
struct MailNotificationEvent {
    QString accountEmail;
    QString sender;
    QString subject;
    QString preview;
    QString messageKey;

    static MailNotificationEvent fromStored(const StoredMailNotification &notification);
    bool operator==(const MailNotificationEvent &) const = default;
};
