/*
 * Drives one blocking SMTP submission over a libetpan stream. connect() opens a TCP socket with a
 * bounded wait, wraps it in TLS or a plain stream, reads the 220 greeting, sends EHLO, upgrades
 * with STARTTLS when configured and authenticates; send() then runs MAIL FROM, RCPT TO and DATA.
 * Each command goes through _command, which writes with _write and reads a possibly multi-line
 * answer with _readReply, and _expect turns most unwanted codes into a MailFailure. A failed read
 * or write sets m_broken, which stops further writes and makes disconnect skip QUIT.
 */
#include "mail/protocol/services/smtp_connection.h"

#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/smtp_data_encoder.h"
#include "mail/protocol/services/tls_verification.h"

#include <libetpan/libetpan.h>

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

MailFailure transport(MailError::Kind kind, const QString &text)
{
    return MailFailure::of(kind, text);
}

} // namespace

SmtpConnection::SmtpConnection(MailServerSettings settings, QString clientDomain)
    : m_settings(std::move(settings)), m_host(m_settings.host.toUtf8()),
      m_clientDomain(std::move(clientDomain))
{}

SmtpConnection::~SmtpConnection()
{
    // Runs the QUIT-and-close path, so the stream is released even when a failure unwound the
    // caller.
    disconnect();
}

int SmtpConnection::_openSocket()
{
    // AF_UNSPEC lets the resolver return both IPv4 and IPv6 addresses, which are tried in the
    // order returned.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray port = QByteArray::number(m_settings.port);
    if (getaddrinfo(m_host.constData(), port.constData(), &hints, &found) != 0 || !found)
        throw transport(MailError::Kind::unreachable,
                        QStringLiteral("the server name could not be resolved"));
    int fd = -1;
    // The loop stops at the first descriptor that connects; a failed attempt resets fd to -1 so
    // the next address is tried.
    for (addrinfo *ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        const int flags = fcntl(fd, F_GETFL, 0);
        // Non-blocking only while connecting, so the wait can be bounded by the response time-out.
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            // poll returning 1 means writable; 0 (no progress within the limit, 20 seconds by
            // default) or an error counts as failure.
            rc = poll(&pfd, 1, m_settings.responseTimeoutSeconds * 1000) == 1 ? 0 : -1;
            int error = 0;
            socklen_t length = sizeof error;
            // Writable does not mean connected: SO_ERROR holds the outcome, such as a refused
            // connection.
            if (rc == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0))
                rc = -1;
        }
        if (rc < 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        // A connected socket goes back to its saved blocking flags.
        fcntl(fd, F_SETFL, flags);
    }
    // Freed on both outcomes, after the last use of the address list.
    freeaddrinfo(found);
    if (fd < 0)
        throw transport(MailError::Kind::unreachable,
                        QStringLiteral("the connection to the SMTP server failed"));
    return fd;
}

void SmtpConnection::connect()
{
    // A server that closes while the message is being written must make the write fail with an error on
    // this thread, not raise SIGPIPE for the whole process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // pthread_sigmask changes only this worker thread's mask, and the change outlives this call.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = _openSocket();
    const time_t timeout = m_settings.responseTimeoutSeconds;
    if (m_settings.socketType == MailSocketType::implicitTls) {
        m_stream =
            mailstream_ssl_open_with_callback_timeout(fd, timeout, &TlsVerification::sniCallback, &m_host);
        if (!m_stream) {
            ::close(fd);
            throw transport(MailError::Kind::tls, QStringLiteral("the TLS handshake failed"));
        }
        // The certificate is checked right after the handshake, before the greeting is read or
        // credentials are sent.
        TlsVerification::verifyStream(m_stream, m_settings.host, m_settings.extraCaFile);
    } else {
        m_stream = mailstream_socket_open_timeout(fd, timeout);
        if (!m_stream) {
            ::close(fd);
            throw transport(MailError::Kind::unreachable,
                            QStringLiteral("the connection could not be set up"));
        }
    }
    // The server must greet with exactly 220 before EHLO.
    _expect(_readReply(), 220, 220, "greeting");
    _ehlo();
    if (m_settings.socketType == MailSocketType::startTls) {
        _startTls();
        // EHLO is repeated because the list from the plain session is replaced; AUTH mechanisms
        // are then read from the encrypted session's list.
        _ehlo();
    }
    _authenticate();
}

void SmtpConnection::_startTls()
{
    // STARTTLS is required: never continue in plain text.
    const bool offered = std::any_of(m_extensions.cbegin(), m_extensions.cend(), [](const QString &line) {
        // Each entry is an EHLO line after the first, so a line holding just the keyword, in any
        // case, counts as the offer.
        return line.trimmed().compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0;
    });
    if (!offered) {
        throw MailFailure::of(MailError::Kind::starttlsMissing);
    }
    const Reply reply = _command("STARTTLS");
    if (reply.code != 220) {
        throw MailFailure::of(MailError::Kind::starttlsRefused);
    }
    // The TLS layer is opened on the plain transport's descriptor; only after it succeeds is the
    // plain transport freed and replaced.
    mailstream_low *plain = mailstream_get_low(m_stream);
    const int fd = mailstream_low_get_fd(plain);
    mailstream_low *secure = mailstream_low_tls_open_with_callback_timeout(
        fd, m_settings.responseTimeoutSeconds, &TlsVerification::sniCallback, &m_host);
    if (!secure) {
        // After a failed handshake the stream is in an unknown state, so m_broken keeps disconnect
        // from sending QUIT over it.
        m_broken = true;
        throw transport(MailError::Kind::tls, QStringLiteral("the TLS handshake failed"));
    }
    mailstream_low_free(plain);
    mailstream_set_low(m_stream, secure);
    TlsVerification::verifyStream(m_stream, m_settings.host, m_settings.extraCaFile);
}

void SmtpConnection::_ehlo()
{
    const Reply reply = _expect(_command("EHLO " + m_clientDomain.toUtf8()), 250, 250, "EHLO");
    // The first EHLO line is the server's greeting text; the rest are extension keywords with
    // arguments, such as "AUTH PLAIN LOGIN".
    m_extensions = reply.lines.mid(1);
}

void SmtpConnection::_authenticate()
{
    bool plain = false;
    bool login = false;
    for (const QString &line : m_extensions) {
        const QString upper = line.toUpper();
        if (!upper.startsWith(QLatin1String("AUTH")))
            continue;
        // Drops "AUTH" and one separator: "AUTH PLAIN LOGIN" yields PLAIN and LOGIN, and
        // "AUTH=LOGIN" yields LOGIN.
        const QStringList mechanisms = upper.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        plain = plain || mechanisms.contains(QLatin1String("PLAIN"));
        login = login || mechanisms.contains(QLatin1String("LOGIN"));
    }
    const QByteArray user = m_settings.userName.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    // PLAIN is used when offered and also when neither mechanism is listed; LOGIN only when it
    // alone is offered.
    if (plain || !login) {
        // The token is NUL, user, NUL, password in base64, with an empty authorization identity.
        const QByteArray token = (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64();
        _expect(_command("AUTH PLAIN " + token, true), 235, 235, "AUTH");
        return;
    }
    // LOGIN sends the user name and then the password, each in answer to a 334 prompt.
    _expect(_command("AUTH LOGIN"), 334, 334, "AUTH");
    _expect(_command(user.toBase64(), true), 334, 334, "AUTH");
    _expect(_command(password.toBase64(), true), 235, 235, "AUTH");
}

bool SmtpConnection::offers(const QString &extension) const
{
    return std::any_of(m_extensions.cbegin(), m_extensions.cend(), [&](const QString &line) {
        // Only the first word of each line is compared, so "SIZE 35882577" matches "SIZE".
        return line.section(QLatin1Char(' '), 0, 0).compare(extension, Qt::CaseInsensitive) == 0;
    });
}

bool SmtpConnection::send(const QString &from, const QStringList &recipients,
                          const QList<QByteArrayView> &message, bool deliveryReceipt)
{
    // DSN parameters are added only when asked for and offered; the return value tells the caller
    // which happened.
    const bool notify = deliveryReceipt && offers(QStringLiteral("DSN"));
    QByteArray mailFrom = "MAIL FROM:<" + from.toUtf8() + ">";
    if (notify)
        mailFrom += " RET=HDRS";
    _expect(_command(mailFrom), 250, 250, "MAIL FROM");
    for (const QString &recipient : recipients) {
        QByteArray rcptTo = "RCPT TO:<" + recipient.toUtf8() + ">";
        if (notify)
            rcptTo += " NOTIFY=SUCCESS,FAILURE";
        const Reply reply = _command(rcptTo);
        // 251 is accepted beside 250; the first refused recipient ends the send with its address
        // and the server's answer.
        if (reply.code != 250 && reply.code != 251) {
            MailError error = MailError::named(MailError::Kind::recipientRejected, recipient);
            error.detail =
                QString::number(reply.code) + QLatin1Char(' ') + reply.lines.join(QLatin1Char(' '));
            throw MailFailure(error);
        }
    }
    _expect(_command("DATA"), 354, 354, "DATA");
    // Encoded and written a slice at a time: a large message is never held a second time.
    constexpr qsizetype slice = 256 * 1024;
    SmtpDataEncoder encoder;
    for (const QByteArrayView piece : message) {
        // Each piece is cut into 256 KiB slices; a 600 KiB piece goes out as 256, 256 and 88 KiB,
        // each encoded and written in turn.
        for (qsizetype at = 0; at < piece.size(); at += slice) {
            // take() after every feed keeps the encoder's buffer at about one slice.
            encoder.feed(piece.sliced(at, std::min(slice, piece.size() - at)));
            _write(encoder.take());
        }
    }
    encoder.finish();
    // finish() ends the last line with CRLF, so the terminating dot stands on a line of its own.
    _write(encoder.take() + ".\r\n");
    // The 250 after the final dot is the server's acceptance of the message.
    _expect(_readReply(), 250, 250, "DATA");
    return notify;
}

void SmtpConnection::disconnect() noexcept
{
    if (!m_stream)
        return;
    if (!m_broken) {
        try {
            // QUIT gets 5 seconds instead of the full response time-out; any failure is swallowed
            // and the stream is closed anyway.
            mailstream_low_set_timeout(mailstream_get_low(m_stream), 5);
            _command("QUIT");
        } catch (...) {
        }
    }
    mailstream_close(m_stream);
    m_stream = nullptr;
}

QByteArray SmtpConnection::dotStuffed(const QByteArray &message)
{
    SmtpDataEncoder encoder;
    encoder.feed(message);
    encoder.finish();
    return encoder.take();
}

MailFailure SmtpConnection::_lost(const QElapsedTimer &waited) const
{
    // The library reports a silent server like a broken connection; the time spent tells them apart.
    if (waited.elapsed() >= m_settings.responseTimeoutSeconds * 1000LL - 250) {
        return MailFailure::of(MailError::Kind::timeout,
                               QStringLiteral("the server did not answer within ") +
                                   QString::number(m_settings.responseTimeoutSeconds) +
                                   QStringLiteral(" seconds"));
    }
    return transport(MailError::Kind::connectionLost, QStringLiteral("the connection was lost"));
}

void SmtpConnection::_write(QByteArrayView bytes)
{
    // A connection marked broken is never written to again.
    if (!m_stream || m_broken)
        throw transport(MailError::Kind::connectionLost, QStringLiteral("the connection was lost"));
    QElapsedTimer started;
    started.start();
    if (mailstream_write(m_stream, bytes.data(), static_cast<size_t>(bytes.size())) < 0 ||
        mailstream_flush(m_stream) < 0) {
        m_broken = true;
        // The timer started before the write, so a write that blocked until the limit is reported
        // as a time-out.
        throw _lost(started);
    }
}

SmtpConnection::Reply SmtpConnection::_command(const QByteArray &line, bool secret)
{
    Q_UNUSED(secret) // nothing is logged here; the flag marks lines that must never be
    _write(line + "\r\n");
    return _readReply();
}

SmtpConnection::Reply SmtpConnection::_readReply()
{
    Reply reply;
    MMAPString *buffer = mmap_string_new("");
    // At most 200 lines are read; a longer multi-line answer is returned as it stands after the
    // 200th.
    for (int count = 0; count < 200; ++count) {
        QElapsedTimer started;
        started.start();
        // The timer restarts for each line, so the time-out check concerns the wait for this line
        // only.
        const char *line = mailstream_read_line_remove_eol(m_stream, buffer);
        if (!line) {
            mmap_string_free(buffer);
            m_broken = true;
            throw _lost(started);
        }
        const QByteArray text(line);
        if (text.size() < 3) {
            mmap_string_free(buffer);
            m_broken = true;
            throw transport(MailError::Kind::connectionLost,
                            QStringLiteral("the server sent an answer that could not be read"));
        }
        // Every line sets the code, so the last line's wins; a non-numeric code parses as 0 and
        // fails _expect.
        reply.code = text.left(3).toInt();
        reply.lines << QString::fromUtf8(text.mid(4));
        // "250-SIZE" continues the reply; "250 OK" or a bare "250" ends it.
        if (text.size() == 3 || text.at(3) != '-')
            break;
    }
    mmap_string_free(buffer);
    return reply;
}

SmtpConnection::Reply SmtpConnection::_expect(const Reply &reply, int low, int high, const char *what)
{
    if (reply.code >= low && reply.code <= high)
        return reply;
    // Only a refused AUTH step is an authentication failure; any other unexpected code is
    // serverRejected with the step name, code and text.
    const bool login = qstrcmp(what, "AUTH") == 0;
    const MailError::Kind kind = login ? MailError::Kind::authentication : MailError::Kind::serverRejected;
    throw transport(kind, QString::fromLatin1(what) + QStringLiteral(": ") + QString::number(reply.code) +
                              QLatin1Char(' ') + reply.lines.join(QLatin1Char(' ')));
}
