/*
 * Keeps the per-account IDLE connections in step with the account source, on the UI thread.
 * _reconcileSessions closes sessions whose account is no longer wanted and opens missing ones one
 * after another. A failed open or a lost connection is reported through the error callback and
 * retried by a per-key single-shot timer whose delay grows with the attempt count until an open
 * succeeds. A single-shot health-check timer reopens sessions that are no longer connected,
 * reconciles again and re-arms itself. Coroutines re-check a QPointer and the disposed flag after
 * awaits.
 */
#include "mail/sync/realtime/imap_idle_manager.h"

#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/sync/realtime/idle_reconnect_delay.h"
#include "mail/sync/realtime/imap_idle_connection.h"

#include <QPointer>

namespace {

// A technical description for the log (the push connection's failures are never shown to the user).
QString errorText(const std::exception &error)
{
    if (const auto *imap = dynamic_cast<const ImapMailException *>(&error))
        return imap->error().describe();
    return QString::fromUtf8(error.what());
}

} // namespace

ImapIdleManager::ImapIdleManager(AccountSource accounts, ErrorCallback onError, EventCallback onEvent,
                                 ImapIdleSettings settings, QObject *parent)
    : QObject(parent), m_accounts(std::move(accounts)), m_onError(std::move(onError)),
      m_onEvent(std::move(onEvent)), m_settings(std::move(settings))
{
    // An empty delay function falls back to the reconnect policy with jitter from the global
    // generator; tests can inject a fixed function instead.
    if (!m_settings.reconnectDelay)
        m_settings.reconnectDelay = idleReconnectDelays(systemRandomSource());
    // Single-shot: _scheduleHealthCheck re-arms it after each run and on every foreground change,
    // restarting it with the interval for the new state.
    m_healthCheck.setSingleShot(true);
    connect(&m_healthCheck, &QTimer::timeout, this,
            [this] { UncaughtErrors::runDetached(_runHealthCheck()); });
}

ImapIdleManager::~ImapIdleManager()
{
    dispose();
}

QString ImapIdleManager::_accountKey(const StoredAccount &account)
{
    return account.email.toLower();
}

QStringList ImapIdleManager::connectedKeys() const
{
    QStringList keys;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (it->connection->isConnected())
            keys << it.key();
    }
    keys.sort();
    return keys;
}

bool ImapIdleManager::isConnected(const QString &key) const
{
    const auto it = m_sessions.constFind(key);
    return it != m_sessions.cend() && it->connection->isConnected();
}

std::chrono::milliseconds ImapIdleManager::healthCheckInterval() const
{
    return m_foreground ? m_settings.foregroundHealthCheck : m_settings.backgroundHealthCheck;
}

MailServerSettings ImapIdleManager::_serverSettings(const StoredAccount &account) const
{
    MailServerSettings settings = MailServerSettings::imapOf(account, m_settings.extraCaFile);
    // The manager's time-out replaces whatever imapOf set, so all IDLE connections use one value.
    settings.responseTimeoutSeconds = m_settings.responseTimeoutSeconds;
    return settings;
}

QCoro::Task<void> ImapIdleManager::start()
{
    // A start already in progress or a disposed manager makes this a no-op; the health check is
    // armed only once the first reconciliation finishes.
    if (m_disposed || m_starting)
        co_return;
    m_starting = true;
    QPointer<ImapIdleManager> self(this);
    try {
        co_await _reconcileSessions();
    } catch (...) {
        // After an exception, the flag is reset only if the manager still exists, so a later
        // start() can try again.
        if (self)
            m_starting = false;
        throw;
    }
    if (!self)
        co_return;
    m_starting = false;
    _scheduleHealthCheck();
}

void ImapIdleManager::setForeground(bool foreground)
{
    if (m_disposed)
        return;
    m_foreground = foreground;
    // Returning to the foreground reconciles at once instead of waiting for the next health check;
    // going to the background only changes the interval.
    if (foreground)
        UncaughtErrors::runDetached(_reconcileSessions());
    _scheduleHealthCheck();
}

void ImapIdleManager::dispose()
{
    if (m_disposed)
        return;
    // Set first because every resumed coroutine, timer slot and signal handler checks this flag
    // and stops, including opens still awaiting in _openSession.
    m_disposed = true;
    m_healthCheck.stop();
    const QHash<QString, Session> taken = std::exchange(m_sessions, {});
    for (QTimer *timer : std::as_const(m_reconnectTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_reconnectTimers.clear();
    m_attempts.clear();
    m_opening.clear();
    for (const Session &session : taken)
        _closeSession(session);
}

void ImapIdleManager::_closeSession(const Session &session)
{
    // close() stops new worker callbacks from being queued; deleteLater leaves the actual deletion
    // to the event loop.
    session.connection->close();
    session.connection->deleteLater();
}

QCoro::Task<void> ImapIdleManager::_reconcileSessions()
{
    if (m_disposed)
        co_return;
    QList<StoredAccount> wanted;
    QSet<QString> wantedKeys;
    for (const StoredAccount &account : m_accounts()) {
        if (account.hasMailboxCredentials()) {
            wanted << account;
            wantedKeys.insert(_accountKey(account));
        }
    }
    const QStringList present = m_sessions.keys();
    for (const QString &key : present) {
        if (wantedKeys.contains(key))
            continue;
        _cancelReconnect(key);
        _closeSession(m_sessions.take(key));
    }
    QPointer<ImapIdleManager> self(this);
    for (const StoredAccount &account : std::as_const(wanted)) {
        if (!self || m_disposed)
            co_return;
        const QString key = _accountKey(account);
        // A key that is open, or still opening through a reconnect or another reconcile, is
        // skipped so it is not opened twice.
        if (m_sessions.contains(key) || m_opening.contains(key))
            continue;
        co_await _openSession(account);
    }
}

QCoro::Task<void> ImapIdleManager::_openSession(StoredAccount account)
{
    const QString key = _accountKey(account);
    if (m_disposed || m_sessions.contains(key) || m_opening.contains(key))
        co_return;
    // The key is marked before the first await, so concurrent reconciles, reconnects and health
    // checks skip it.
    m_opening.insert(key);
    QPointer<ImapIdleManager> self(this);
    auto *connection = new ImapIdleConnection(_serverSettings(account), m_settings.pushPeriodSeconds, this);
    connect(connection, &ImapIdleConnection::changed, this, [this, key](ImapIdleEvent::Kind kind) {
        if (!m_disposed && m_onEvent)
            m_onEvent(ImapIdleEvent{key, kind});
    });
    // Passing the connection pointer lets _handleSessionFailure ignore failures from a connection
    // that has already been replaced under the same key.
    connect(connection, &ImapIdleConnection::failed, this, [this, key, connection](const MailError &error) {
        _handleSessionFailure(key, connection, error.describe());
    });

    bool failed = false;
    QString failure;
    try {
        co_await connection->open();
    } catch (const std::exception &error) {
        failed = true;
        failure = errorText(error);
    }
    // The manager was destroyed during open(); the connection was its child and went with it, so
    // nothing is left to clean up.
    if (!self)
        co_return;
    m_opening.remove(key);
    // dispose() could not see this connection because it was not yet in m_sessions, so it is
    // closed here.
    if (m_disposed) {
        connection->close();
        connection->deleteLater();
        co_return;
    }
    if (failed) {
        connection->close();
        connection->deleteLater();
        logLine("vontari.idle", QStringLiteral("IDLE connection could not be opened: ") + failure);
        if (m_onError)
            m_onError(account, failure);
        // The error callback may dispose or delete the manager, so this is checked before a
        // reconnect is scheduled.
        if (!self || m_disposed)
            co_return;
        _scheduleReconnect(account);
        co_return;
    }
    m_sessions.insert(key, Session{account, connection});
    // A successful open resets back-off, so the next failure starts again at attempt 1.
    m_attempts.remove(key);
    _cancelReconnect(key);
}

void ImapIdleManager::_handleSessionFailure(const QString &key, ImapIdleConnection *connection,
                                            const QString &message)
{
    const auto it = m_sessions.constFind(key);
    // Stale signals are ignored, for example from a connection already taken by the health check
    // or replaced under the same key.
    if (m_disposed || it == m_sessions.cend() || it->connection != connection)
        return;
    const Session session = m_sessions.take(key);
    _closeSession(session);
    logLine("vontari.idle", QStringLiteral("IDLE connection lost: ") + message);
    QPointer<ImapIdleManager> self(this);
    if (m_onError)
        m_onError(session.account, message);
    if (self && !m_disposed)
        _scheduleReconnect(session.account);
}

void ImapIdleManager::_scheduleReconnect(const StoredAccount &account)
{
    if (m_disposed)
        return;
    const QString key = _accountKey(account);
    // The counter grows with each failure until a successful open removes it; with the default
    // delays, attempts 1, 2 and 3 wait about 5, 10 and 20 seconds.
    const int attempt = ++m_attempts[key];
    const std::chrono::milliseconds delay = m_settings.reconnectDelay(attempt);
    _cancelReconnect(key);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, key] { _reconnectNow(key); });
    m_reconnectTimers.insert(key, timer);
    timer->start(delay);
}

void ImapIdleManager::_reconnectNow(const QString &key)
{
    if (QTimer *timer = m_reconnectTimers.take(key))
        timer->deleteLater();
    if (m_disposed || m_sessions.contains(key))
        return;
    // The account is looked up again, so current credentials are used and a removed or
    // credential-less account is not reopened; its attempt count is kept.
    for (const StoredAccount &account : m_accounts()) {
        if (_accountKey(account) == key && account.hasMailboxCredentials()) {
            UncaughtErrors::runDetached(_openSession(account));
            return;
        }
    }
}

void ImapIdleManager::_cancelReconnect(const QString &key)
{
    if (QTimer *timer = m_reconnectTimers.take(key)) {
        timer->stop();
        timer->deleteLater();
    }
}

void ImapIdleManager::_scheduleHealthCheck()
{
    if (m_disposed)
        return;
    m_healthCheck.start(healthCheckInterval());
}

QCoro::Task<void> ImapIdleManager::_runHealthCheck()
{
    if (m_disposed)
        co_return;
    QPointer<ImapIdleManager> self(this);
    const QStringList keys = m_sessions.keys();
    for (const QString &key : keys) {
        if (!self || m_disposed)
            co_return;
        const auto it = m_sessions.constFind(key);
        if (it == m_sessions.cend() || it->connection->isConnected())
            continue;
        const Session dead = m_sessions.take(key);
        _closeSession(dead);
        // Reopens are awaited one at a time; a failed reopen falls into the normal reconnect
        // back-off.
        co_await _openSession(dead.account);
    }
    if (!self || m_disposed)
        co_return;
    co_await _reconcileSessions();
    if (!self || m_disposed)
        co_return;
    // The next check is armed only after this run completes, so the interval counts from the end
    // of a run.
    _scheduleHealthCheck();
}
