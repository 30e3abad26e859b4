#pragma once

#include "foundation/account/account_session.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class SessionStore;

// The in-memory view of the stored accounts: one session per account and the active one.
// Concurrent initialize() calls share one load; reload() waits for a pending load first.
class AccountEngine : public QObject {
    Q_OBJECT
public:
    explicit AccountEngine(SessionStore &store, QObject *parent = nullptr);
    ~AccountEngine() override;

    // Starts a load unless one is pending; every caller awaits the same load.
    QCoro::Task<void> initialize();
    QCoro::Task<void> reload();

    QList<AccountSession> sessions() const { return m_sessions; }
    std::optional<AccountSession> activeSession() const { return m_activeSession; }
    bool hasAccounts() const { return !m_sessions.isEmpty(); }
    bool isInitialized() const { return m_initialized; }

Q_SIGNALS:
    // After each completed (re)load.
    void changed();

private:
    struct PendingLoad;
    QCoro::Task<void> _initializeOnce(std::shared_ptr<PendingLoad> load);
    QCoro::Task<void> _await(QFuture<void> future);

    SessionStore &m_store;
    QList<AccountSession> m_sessions;
    std::optional<AccountSession> m_activeSession;
    bool m_initialized = false;
    std::shared_ptr<PendingLoad> m_pending;
    std::shared_ptr<bool> m_alive;
};
