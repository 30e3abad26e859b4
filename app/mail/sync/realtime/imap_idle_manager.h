#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/services/mail_socket_type.h"
#include "mail/sync/realtime/imap_idle_event.h"
#include "mail/sync/realtime/imap_idle_settings.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class ImapIdleConnection;

// Keeps one IDLE connection per signed-in account with the inbox selected, reports every inbox change
// as an ImapIdleEvent, re-opens dropped connections with back-off and replaces dead ones on a periodic
// health check. Lives on the UI thread; the connections never block it.
class ImapIdleManager : public QObject {
    Q_OBJECT

public:
    using AccountSource = std::function<QList<StoredAccount>()>;
    // `message` describes the failure for the log, in English.
    using ErrorCallback = std::function<void(const StoredAccount &account, const QString &message)>;
    using EventCallback = std::function<void(const ImapIdleEvent &event)>;

    ImapIdleManager(AccountSource accounts, ErrorCallback onError, EventCallback onEvent,
                    ImapIdleSettings settings = {}, QObject *parent = nullptr);
    ~ImapIdleManager() override;

    // Opens the wanted connections (one account after another) and arms the health check.
    QCoro::Task<void> start();
    void setForeground(bool foreground);
    // Closes everything and cancels every timer; returns at once. The manager stays inert afterwards.
    void dispose();

    // The account key: the address in lower case. Addresses differing only in case share a connection.
    static QString _accountKey(const StoredAccount &account);

    // State, for diagnostics and tests.
    QStringList connectedKeys() const;
    bool isConnected(const QString &key) const;
    int attempts(const QString &key) const { return m_attempts.value(key); }
    bool hasReconnectTimer(const QString &key) const { return m_reconnectTimers.contains(key); }
    bool isDisposed() const { return m_disposed; }
    bool isForeground() const { return m_foreground; }
    std::chrono::milliseconds healthCheckInterval() const;
    bool healthCheckArmed() const { return m_healthCheck.isActive(); }

private:
    struct Session {
        StoredAccount account;
        ImapIdleConnection *connection = nullptr;
    };

    QCoro::Task<void> _reconcileSessions();
    QCoro::Task<void> _openSession(StoredAccount account);
    QCoro::Task<void> _runHealthCheck();
    void _handleSessionFailure(const QString &key, ImapIdleConnection *connection, const QString &message);
    void _scheduleReconnect(const StoredAccount &account);
    void _reconnectNow(const QString &key);
    void _scheduleHealthCheck();
    void _cancelReconnect(const QString &key);
    void _closeSession(const Session &session);
    MailServerSettings _serverSettings(const StoredAccount &account) const;

    AccountSource m_accounts;
    ErrorCallback m_onError;
    EventCallback m_onEvent;
    ImapIdleSettings m_settings;

    QHash<QString, Session> m_sessions;
    QHash<QString, int> m_attempts;
    QHash<QString, QTimer *> m_reconnectTimers;
    QSet<QString> m_opening;
    bool m_disposed = false;
    bool m_starting = false;
    bool m_foreground = true;
    QTimer m_healthCheck;
};
