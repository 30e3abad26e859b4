/*
 * Hashes the key's UTF-8 bytes and masks off the top bit, so the cast to int never gives a
 * negative number.
 */
#include "mailbox/notifications/notification_ids.h"

#include <QByteArray>

int NotificationIds::of(const QString &messageKey)
{
    quint32 hash = 2166136261u;
    const QByteArray bytes = messageKey.toUtf8();
    for (const char byte : bytes) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return static_cast<int>(hash & 0x7fffffffu);
}
