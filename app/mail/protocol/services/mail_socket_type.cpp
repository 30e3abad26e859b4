/*
 * Maps an account's stored security text to a socket type and builds the IMAP and SMTP connection
 * settings from a stored account. The SMTP settings start as a copy of the IMAP ones, so both
 * share the same login and extra CA file.
 */
#include "mail/protocol/services/mail_socket_type.h"

#include "foundation/account/stored_account.h"

MailSocketType mailSocketTypeFor(const QString &security)
{
    const QString lower = security.toLower();
    if (lower == QLatin1String("starttls") || lower == QLatin1String("tls"))
        return MailSocketType::startTls;
    if (lower == QLatin1String("plain") || lower == QLatin1String("none"))
        return MailSocketType::plain;
    return MailSocketType::implicitTls;
}

MailServerSettings MailServerSettings::imapOf(const StoredAccount &account, const QString &extraCaFile)
{
    MailServerSettings settings;
    settings.host = account.imapHost;
    settings.port = account.imapPort;
    settings.socketType = mailSocketTypeFor(account.imapSecurity);
    // The login name is the account's email address.
    settings.userName = account.email;
    settings.password = account.mailPassword;
    settings.extraCaFile = extraCaFile;
    return settings;
}

MailServerSettings MailServerSettings::smtpOf(const StoredAccount &account, const QString &extraCaFile)
{
    // The copy keeps userName, password, extraCaFile and the default 20-second response time-out;
    // only host, port and socket type are replaced.
    MailServerSettings settings = imapOf(account, extraCaFile);
    settings.host = account.smtpHost;
    settings.port = account.smtpPort;
    settings.socketType = mailSocketTypeFor(account.smtpSecurity);
    return settings;
}
