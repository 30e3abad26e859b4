#pragma once

#include "foundation/account/account_session.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class SessionStore;

// The one owner of the account list in memory: one session per stored account and the active one. Others
// receive the accounts as values (accounts()) and learn of changes through accountsChanged, instead of
// reading the keyring themselves. Concurrent initialize() calls share one load; reload() waits for a
// pending load first.
class AccountEngine : public QObject {
    Q_OBJECT
public:
    explicit AccountEngine(SessionStore &store, QObject *parent = nullptr);
    ~AccountEngine() override;

    // Starts a load unless one is pending; every caller awaits the same load.
    QCoro::Task<void> initialize();
    QCoro::Task<void> reload();

    QList<AccountSession> sessions() const { return m_sessions; }
    // The stored accounts in their stored order.
    QList<StoredAccount> accounts() const;
    std::optional<AccountSession> activeSession() const { return m_activeSession; }
    bool hasAccounts() const { return !m_sessions.isEmpty(); }
    bool isInitialized() const { return m_initialized; }

Q_SIGNALS:
    // After a completed (re)load whose account list differs from the one last announced (before
    // changed()).
    void accountsChanged(const QList<StoredAccount> &accounts);
    // After each completed (re)load.
    void changed();

private:
    struct PendingLoad;
    QCoro::Task<void> _initializeOnce(std::shared_ptr<PendingLoad> load);
    QCoro::Task<void> _await(QFuture<void> future);

    SessionStore &m_store;
    QList<AccountSession> m_sessions;
    std::optional<AccountSession> m_activeSession;
    QList<StoredAccount> m_announcedAccounts;
    bool m_initialized = false;
    std::shared_ptr<PendingLoad> m_pending;
    std::shared_ptr<bool> m_alive;
};
