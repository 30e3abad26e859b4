/*
 * Maps DeliveryOptions to a list of extra outgoing headers: the priority pair first, then the
 * read-receipt header.
 */
#include "mail/protocol/message/delivery_headers.h"

QList<OutgoingHeader> DeliveryHeaders::of(const DeliveryOptions &options, const QString &from)
{
    QList<OutgoingHeader> headers;
    switch (options.priority) {
    case DeliveryOptions::Priority::high:
        headers << OutgoingHeader{"X-Priority", QStringLiteral("1 (Highest)")}
                << OutgoingHeader{"Importance", QStringLiteral("high")};
        break;
    case DeliveryOptions::Priority::low:
        headers << OutgoingHeader{"X-Priority", QStringLiteral("5 (Lowest)")}
                << OutgoingHeader{"Importance", QStringLiteral("low")};
        break;
    case DeliveryOptions::Priority::normal:
        break;
    }
    const QString address = from.trimmed();
    // The receipt header is written only when the trimmed sender text is non-empty. It is taken as
    // given, not parsed or checked as an address.
    if (options.readReceipt && !address.isEmpty())
        headers << OutgoingHeader{"Disposition-Notification-To", address};
    return headers;
}
