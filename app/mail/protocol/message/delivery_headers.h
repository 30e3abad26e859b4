#pragma once

#include "mail/protocol/message/outgoing_message.h"
#include "mail/protocol/records/delivery_options.h"

#include <QList>
#include <QString>

// The headers that carry a message's delivery options: a high or low priority as X-Priority and Importance
// (normal writes neither), a read receipt as Disposition-Notification-To naming the sender. The delivery
// receipt is no header: it is asked of the SMTP server (DSN) when the message is handed over.
class DeliveryHeaders {
public:
    static QList<OutgoingHeader> of(const DeliveryOptions &options, const QString &from);
};
