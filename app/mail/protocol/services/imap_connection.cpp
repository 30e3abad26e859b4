/*
 * Wraps a libetpan IMAP session. connect() sets up the transport, TLS and login. Each later
 * command calls _prepareCall() to set its wait from the deadlines and _check() to turn the result
 * code into MailFailure or MailDeadlineExpired. m_broken records that the stream may be out of
 * step, and once it is set every call through _prepareCall throws connectionLost until recover()
 * builds a new session. m_callCapped marks a wait cut short to the nearest limit, so a stream
 * error at that moment is reported as that limit expiring. disconnect() sends LOGOUT only on a
 * healthy session and then frees it.
 */
#include "mail/protocol/services/imap_connection.h"

#include "mail/protocol/services/imap_mailbox_name.h"

#include "mail/protocol/services/imap_fetch_reader.h"
#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/mail_stream_guard.h"
#include "mail/protocol/services/tls_verification.h"

#include <libetpan/libetpan.h>

#include <memory>

namespace {

// Plain-language text for a libetpan error code; any unlisted code is shown by its number.
QString describe(int code)
{
    switch (code) {
    case MAILIMAP_ERROR_STREAM:
        return QStringLiteral("the connection was lost");
    case MAILIMAP_ERROR_PARSE:
        return QStringLiteral("the server sent an answer that could not be read");
    case MAILIMAP_ERROR_CONNECTION_REFUSED:
        return QStringLiteral("the connection was refused");
    case MAILIMAP_ERROR_MEMORY:
        return QStringLiteral("out of memory");
    case MAILIMAP_ERROR_LOGIN:
        return QStringLiteral("login failed");
    case MAILIMAP_ERROR_STARTTLS:
        return QStringLiteral("STARTTLS failed");
    case MAILIMAP_ERROR_SSL:
        return QStringLiteral("the TLS handshake failed");
    case MAILIMAP_ERROR_DONT_ACCEPT_CONNECTION:
        return QStringLiteral("the server does not accept connections");
    default:
        return QStringLiteral("IMAP error %1").arg(code);
    }
}

// Codes after which the stream cannot carry another command; _check marks the connection broken on
// these.
bool streamLost(int code)
{
    return code == MAILIMAP_ERROR_STREAM || code == MAILIMAP_ERROR_PARSE ||
           code == MAILIMAP_ERROR_CONNECTION_REFUSED || code == MAILIMAP_ERROR_SSL ||
           code == MAILIMAP_ERROR_FATAL || code == MAILIMAP_ERROR_STARTTLS;
}

// The kind of a failed command of an open session.
MailError::Kind commandFailureKind(int code)
{
    if (code == MAILIMAP_ERROR_LOGIN)
        return MailError::Kind::authentication;
    if (code == MAILIMAP_ERROR_MEMORY)
        return MailError::Kind::other;
    if (streamLost(code))
        return MailError::Kind::connectionLost;
    // Any remaining code counts as the server refusing the command.
    return MailError::Kind::serverRejected;
}

} // namespace

ImapConnection::ImapConnection(MailServerSettings settings)
    : m_settings(std::move(settings)), m_hostName(m_settings.host.toUtf8())
{}

ImapConnection::~ImapConnection()
{
    disconnect();
}

bool ImapConnection::isConnected() const
{
    // A broken session still holds its handle until disconnect(), so the handle alone does not
    // make it connected.
    return m_imap && m_connected && !m_broken;
}

void ImapConnection::_prepareCall()
{
    m_deadlines.check();
    if (m_broken || !m_imap || !m_imap->imap_stream)
        throw MailFailure::of(MailError::Kind::connectionLost, describe(MAILIMAP_ERROR_STREAM));
    // callTimeout can return less than the configured response timeout; m_callCapped records when
    // it did, so that _check can blame the limit for a stream error.
    const std::time_t timeout = m_deadlines.callTimeout(m_settings.responseTimeoutSeconds);
    m_callCapped = timeout < m_settings.responseTimeoutSeconds;
    mailimap_set_timeout(m_imap, timeout);
    // The same wait is set on both the session and its low-level stream, so reads on the socket
    // underneath are bound by it as well.
    mailstream_low_set_timeout(mailstream_get_low(m_imap->imap_stream), timeout);
}

void ImapConnection::_check(int code, const char *what)
{
    // Both authenticated-state and non-authenticated-state greetings count as success, just as
    // plain NO_ERROR does.
    if (code == MAILIMAP_NO_ERROR || code == MAILIMAP_NO_ERROR_AUTHENTICATED ||
        code == MAILIMAP_NO_ERROR_NON_AUTHENTICATED)
        return;
    if (streamLost(code))
        m_broken = true;
    // An expired limit takes precedence over the library's own code, whatever that code was.
    if (const auto expired = m_deadlines.expired()) {
        m_broken = true; // an answer may still be on its way: the stream is out of step
        throw MailDeadlineExpired{*expired};
    }
    // A wait cut short by the nearest limit ends just as that limit does.
    if (m_callCapped && streamLost(code)) {
        if (const auto nearest = m_deadlines.nearest())
            throw MailDeadlineExpired{*nearest};
    }
    QString text = QString::fromLatin1(what) + QStringLiteral(": ") + describe(code);
    // The server's response text is added only when the stream is intact, not after a stream
    // error.
    if (m_imap && m_imap->imap_response && *m_imap->imap_response && !streamLost(code))
        text += QStringLiteral(" (") + QString::fromUtf8(m_imap->imap_response) + QLatin1Char(')');
    throw MailFailure::of(commandFailureKind(code), text);
}

void ImapConnection::_checkConnect(int code)
{
    // Reuses _check for marking the connection broken and for handling deadlines; only MailFailure
    // is reclassified here, as tls or unreachable.
    try {
        _check(code, "connect");
    } catch (const MailFailure &failure) {
        // Whatever broke here, the connection was never made.
        const bool tls = code == MAILIMAP_ERROR_SSL || code == MAILIMAP_ERROR_STARTTLS;
        const MailError::Kind kind = tls ? MailError::Kind::tls : MailError::Kind::unreachable;
        throw MailFailure::of(kind, failure.error().detail);
    }
}

bool ImapConnection::_hasCapability(const char *name)
{
    // Capabilities are kept in the session's connection info. CAPABILITY is sent only when they
    // are missing there, and the answer is then read back from that store rather than from caps.
    if (!m_imap->imap_connection_info || !m_imap->imap_connection_info->imap_capability) {
        mailimap_capability_data *caps = nullptr;
        _prepareCall();
        _check(mailimap_capability(m_imap, &caps), "CAPABILITY");
        if (caps)
            mailimap_capability_data_free(caps);
    }
    const mailimap_capability_data *caps =
        m_imap->imap_connection_info ? m_imap->imap_connection_info->imap_capability : nullptr;
    if (!caps || !caps->cap_list)
        return false;
    for (clistiter *it = clist_begin(caps->cap_list); it; it = clist_next(it)) {
        const auto *cap = static_cast<struct mailimap_capability *>(clist_content(it));
        // Only named capabilities are compared, case-insensitively; entries of other types are
        // skipped.
        if (cap->cap_type == MAILIMAP_CAPABILITY_NAME && cap->cap_data.cap_name &&
            qstricmp(cap->cap_data.cap_name, name) == 0)
            return true;
    }
    return false;
}

void ImapConnection::_connectTransport()
{
    m_deadlines.check();
    // Uses the same capped wait as _prepareCall, but no stream exists yet, so only the session
    // timeout is set.
    const std::time_t timeout = m_deadlines.callTimeout(m_settings.responseTimeoutSeconds);
    m_callCapped = timeout < m_settings.responseTimeoutSeconds;
    mailimap_set_timeout(m_imap, timeout);
    const auto port = static_cast<uint16_t>(m_settings.port);
    int code = MAILIMAP_NO_ERROR;
    // With implicit TLS the handshake is part of connecting, and the certificate is checked before
    // connect() goes on to LOGIN.
    if (m_settings.socketType == MailSocketType::implicitTls) {
        code = mailimap_ssl_connect_with_callback(m_imap, m_hostName.constData(), port,
                                                  &TlsVerification::sniCallback, &m_hostName);
        _checkConnect(code);
        // Set only once the transport is up, so that disconnect() sends LOGOUT only over a
        // connection that was actually made.
        m_connected = true;
        MailStreamGuard::install(m_imap->imap_stream);
        TlsVerification::verifyStream(m_imap->imap_stream, m_settings.host, m_settings.extraCaFile);
        return;
    }
    code = mailimap_socket_connect(m_imap, m_hostName.constData(), port);
    _checkConnect(code);
    m_connected = true;
    MailStreamGuard::install(m_imap->imap_stream);
    // A plain socket stops here; every other non-implicit type goes on to STARTTLS.
    if (m_settings.socketType == MailSocketType::plain)
        return;
    // STARTTLS is required: never continue in plain text.
    if (!_hasCapability("STARTTLS")) {
        throw MailFailure::of(MailError::Kind::starttlsMissing);
    }
    _prepareCall();
    code = mailimap_socket_starttls_with_callback(m_imap, &TlsVerification::sniCallback, &m_hostName);
    // A refused STARTTLS leaves the stream in an unknown state, so it is marked broken. The
    // deadlines are checked first, so that a limit that ran out is reported instead of the
    // refusal.
    if (code != MAILIMAP_NO_ERROR) {
        m_broken = true;
        m_deadlines.check();
        throw MailFailure::of(MailError::Kind::starttlsRefused);
    }
    MailStreamGuard::install(m_imap->imap_stream);
    TlsVerification::verifyStream(m_imap->imap_stream, m_settings.host, m_settings.extraCaFile);
    // Capabilities learned before TLS are not to be trusted any more.
    if (m_imap->imap_connection_info && m_imap->imap_connection_info->imap_capability) {
        mailimap_capability_data_free(m_imap->imap_connection_info->imap_capability);
        m_imap->imap_connection_info->imap_capability = nullptr;
    }
}

void ImapConnection::connect()
{
    // Does nothing while any session exists, even a broken one; recover() calls disconnect() first
    // to start afresh.
    if (m_imap)
        return;
    m_imap = mailimap_new(0, nullptr);
    if (!m_imap)
        throw MailFailure::of(MailError::Kind::other, describe(MAILIMAP_ERROR_MEMORY));
    // Any failure during setup marks the session broken, so that disconnect() frees it without
    // sending LOGOUT.
    try {
        _connectTransport();
        _prepareCall();
        const QByteArray user = m_settings.userName.toUtf8();
        const QByteArray password = m_settings.password.toUtf8();
        _check(mailimap_login(m_imap, user.constData(), password.constData()), "LOGIN");
    } catch (...) {
        m_broken = true;
        throw;
    }
}

void ImapConnection::disconnect() noexcept
{
    if (!m_imap)
        return;
    if (m_connected && !m_broken && m_imap->imap_stream) {
        // LOGOUT gets a fixed wait of 5 seconds, independent of the deadlines, so closing cannot
        // hang for long.
        mailimap_set_timeout(m_imap, 5);
        mailstream_low_set_timeout(mailstream_get_low(m_imap->imap_stream), 5);
        // The result is ignored, because disconnect() must never throw.
        mailimap_logout(m_imap);
    }
    mailimap_free(m_imap); // closes the stream
    m_imap = nullptr;
    m_connected = false;
}

bool ImapConnection::recover(int seconds)
{
    if (isConnected())
        return true;
    try {
        // m_broken has to be cleared before connect(), otherwise the _prepareCall inside it would
        // reject the new session.
        runWithinLimit(
            m_deadlines, seconds,
            [&] {
                disconnect();
                m_broken = false;
                connect();
            },
            [] {
                return MailFailure::of(MailError::Kind::timeout, QStringLiteral("reconnecting timed out"));
            });
        return true;
    } catch (const MailFailure &) {
        return false;
    }
}
