#pragma once

#include "mail/protocol/services/mail_socket_type.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

struct _mailstream;
class MailFailure;
class QElapsedTimer;

// One SMTP submission dialogue over a libetpan stream: implicit TLS, STARTTLS (required when asked for,
// certificate checked before AUTH) or plain, EHLO with the given client domain, AUTH PLAIN or LOGIN,
// MAIL/RCPT/DATA and QUIT. Blocking: use on a worker thread. Failures throw MailFailure (transport,
// TLS, login, refused-command and refused-recipient kinds; a server silent for the response time-out is a
// timeout). The destructor closes the connection.
class SmtpConnection {
public:
    SmtpConnection(MailServerSettings settings, QString clientDomain);
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection &) = delete;
    SmtpConnection &operator=(const SmtpConnection &) = delete;

    void connect();
    // Hands over one message, given as consecutive pieces (written as they are, never joined). With
    // deliveryReceipt and a server that offers DSN, asks for a notice of delivery or failure per recipient
    // (NOTIFY=SUCCESS,FAILURE) with the headers only (RET=HDRS). Answers whether that was asked for.
    bool send(const QString &from, const QStringList &recipients, const QList<QByteArrayView> &message,
              bool deliveryReceipt = false);
    // Whether the server's EHLO answer lists this extension (the keyword, case-insensitive).
    bool offers(const QString &extension) const;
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
    void _write(QByteArrayView bytes);
    MailFailure _lost(const QElapsedTimer &waited) const;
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
