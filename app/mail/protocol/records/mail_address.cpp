/*
 * Formats mailbox addresses for display, one at a time or as a comma-separated list.
 */
#include "mail/protocol/records/mail_address.h"

#include <QStringList>

QString MailAddress::toString() const
{
    // A whitespace-only name counts as blank; a non-blank name is written untrimmed.
    if (personalName.trimmed().isEmpty())
        return email;
    return personalName + QStringLiteral(" <") + email + QLatin1Char('>');
}

QString joinAddresses(const QList<MailAddress> &addresses)
{
    QStringList parts;
    for (const MailAddress &address : addresses)
        parts << address.toString();
    return parts.join(QStringLiteral(", "));
}
