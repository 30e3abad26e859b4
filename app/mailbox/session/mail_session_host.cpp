#include "mailbox/session/mail_session_host.h"

#include "foundation/account/account_engine.h"
#include "foundation/uncaught_errors.h"

#include <algorithm>

MailSessionHost::MailSessionHost(AccountEngine &accounts, SecureStore &secureStore,
                                 MailSession::Settings settings, QObject *parent)
    : QObject(parent), m_accounts(accounts), m_secureStore(secureStore), m_settings(std::move(settings))
{
    connect(&m_accounts, &AccountEngine::accountsChanged, this, &MailSessionHost::_follow);
    _follow(m_accounts.accounts());
}

MailSessionHost::~MailSessionHost()
{
    *m_alive = false;
    // The program is ending: what is left goes at once, the running session before the ending ones.
    m_session.reset();
    m_ending.clear();
}

void MailSessionHost::_follow(const QList<StoredAccount> &accounts)
{
    if (!accounts.isEmpty() && !m_session) {
        m_session = std::make_unique<MailSession>(m_accounts, m_secureStore, m_settings);
        // The cache opens while the mailbox screen is being built; the screen awaits the same opening.
        UncaughtErrors::runDetached(m_session->openMailCore());
        emit sessionChanged();
    } else if (accounts.isEmpty() && m_session) {
        MailSession *ending = m_session.get();
        m_ending.push_back(std::move(m_session));
        emit sessionChanged();
        UncaughtErrors::runDetached(_end(ending));
    }
}

QCoro::Task<void> MailSessionHost::_end(MailSession *session)
{
    auto alive = m_alive;
    co_await session->end();
    if (!*alive)
        co_return;
    std::erase_if(m_ending,
                  [session](const std::unique_ptr<MailSession> &kept) { return kept.get() == session; });
}
