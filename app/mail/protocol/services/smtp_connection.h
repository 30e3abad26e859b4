#pragma once

#include "mail/protocol/services/mail_socket_type.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct _mailstream;

// One SMTP submission dialogue over a libetpan stream: implicit TLS, STARTTLS (required when asked for,
// certificate checked before AUTH) or plain, EHLO with the given client domain, AUTH PLAIN or LOGIN,
// MAIL/RCPT/DATA and QUIT. Blocking: use on a worker thread. Failures throw MailFailure (transport,
// TLS, login and refused-command kinds). The destructor closes the connection.
class SmtpConnection {
public:
    SmtpConnection(MailServerSettings settings, QString clientDomain);
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection &) = delete;
    SmtpConnection &operator=(const SmtpConnection &) = delete;

    void connect();
    void send(const QString &from, const QStringList &recipients, const QByteArray &message);
    // QUIT when the connection is healthy, then close. Never throws.
    void disconnect() noexcept;

    // The message with CRLF line ends and leading dots doubled, as DATA carries it (without the final dot).
    static QByteArray dotStuffed(const QByteArray &message);

private:
    struct Reply {
        int code = 0;
        QStringList lines;
    };
    Reply _command(const QByteArray &line, bool secret = false);
    Reply _readReply();
    Reply _expect(const Reply &reply, int low, int high, const char *what);
    void _write(const QByteArray &bytes);
    void _ehlo();
    void _authenticate();
    void _startTls();
    int _openSocket();

    MailServerSettings m_settings;
    QByteArray m_host;
    QString m_clientDomain;
    _mailstream *m_stream = nullptr;
    QStringList m_extensions;
    bool m_broken = false;
};
