/*
 * Maps a security setting, ignoring case, to a socket type; any value other than starttls, tls,
 * plain or none falls to implicit TLS.
 */
#include "services/mail_socket_type.h"

MailSocketType mailSocketTypeFor(const QString &security)
{
    const QString lower = security.toLower();
    if (lower == QLatin1String("starttls") || lower == QLatin1String("tls"))
        return MailSocketType::startTls;
    if (lower == QLatin1String("plain") || lower == QLatin1String("none"))
        return MailSocketType::plain;
    return MailSocketType::implicitTls;
}
