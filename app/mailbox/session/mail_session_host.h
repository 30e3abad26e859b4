#pragma once

#include "mailbox/session/mail_session.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class AccountEngine;
class SecureStore;

// Keeps the user's mail session while an account exists: creates it (and starts opening its mail core)
// when the account engine holds accounts, at start-up or after a sign-in, and ends it when the list is
// empty again (the sign-out of all). An ended session is released once its end() finished.
class MailSessionHost : public QObject {
    Q_OBJECT
public:
    // accounts and secureStore must outlive the host.
    MailSessionHost(AccountEngine &accounts, SecureStore &secureStore, MailSession::Settings settings,
                    QObject *parent = nullptr);
    ~MailSessionHost() override;

    // The running session; null while there is no account.
    MailSession *session() const { return m_session.get(); }
    // Sessions that are ending (their end() is under way).
    int endingCount() const { return static_cast<int>(m_ending.size()); }

signals:
    // A session was created or has started ending.
    void sessionChanged();

private:
    void _follow(const QList<StoredAccount> &accounts);
    QCoro::Task<void> _end(MailSession *session);

    AccountEngine &m_accounts;
    SecureStore &m_secureStore;
    MailSession::Settings m_settings;
    std::unique_ptr<MailSession> m_session;
    std::vector<std::unique_ptr<MailSession>> m_ending;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
