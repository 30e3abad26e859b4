#pragma once

#include <QString>

// The number a message's desktop notification is shown and withdrawn under: a stable hash of its message
// key (32-bit FNV-1a over the UTF-8 bytes) with only the low 31 bits kept, so the same key gives the same
// non-negative number in every run.
namespace NotificationIds {
int of(const QString &messageKey);
}
