#pragma once

#include <QString>

// The delivery options of an outgoing message, remembered from one compose screen to the next. Each option
// that is on adds its header to the message (priority: X-Priority and Importance; read receipt:
// Disposition-Notification-To; delivery receipt: the SMTP DSN request).
struct DeliveryOptions {
    enum class Priority { low, normal, high };
    Priority priority = Priority::normal;
    bool readReceipt = false;
    bool deliveryReceipt = false;

    // "low", "normal", "high"; unknown texts read as normal.
    static Priority priorityFromText(const QString &text)
    {
        if (text == QLatin1String("low"))
            return Priority::low;
        if (text == QLatin1String("high"))
            return Priority::high;
        return Priority::normal;
    }
    static QString priorityText(Priority priority)
    {
        switch (priority) {
        case Priority::low:
            return QStringLiteral("low");
        case Priority::high:
            return QStringLiteral("high");
        case Priority::normal:
            break;
        }
        return QStringLiteral("normal");
    }

    bool operator==(const DeliveryOptions &) const = default;
};
