/*
 * Loads the stored accounts from the session store into sessions and picks the active one, letting
 * concurrent callers share a single load. initialize() creates a PendingLoad whose future every
 * caller awaits. _initializeOnce reads the store, fills m_sessions and m_activeSession, writes the
 * chosen active address back, then settles the promise. A shared alive flag, cleared by the
 * destructor, turns a load that resumes after destruction into a failure that emits no signals.
 */
#include "foundation/account/account_engine.h"

#include "foundation/session_store.h"

#include <QCoroFuture>
#include <QPromise>

// Shared by the running load and m_pending; the future is taken from the promise once, so callers
// can still await it after m_pending is reset.
struct AccountEngine::PendingLoad {
    QPromise<void> promise;
    QFuture<void> future;
};

AccountEngine::AccountEngine(SessionStore &store, QObject *parent)
    : QObject(parent), m_store(store), m_alive(std::make_shared<bool>(true))
{}

AccountEngine::~AccountEngine()
{
    *m_alive = false;
}

QList<StoredAccount> AccountEngine::accounts() const
{
    QList<StoredAccount> accounts;
    accounts.reserve(m_sessions.size());
    for (const AccountSession &session : m_sessions)
        accounts.append(session.account);
    return accounts;
}

QCoro::Task<void> AccountEngine::_await(QFuture<void> future)
{
    co_await future;
}

QCoro::Task<void> AccountEngine::initialize()
{
    // A load is already running: this caller joins it and receives its exception if it fails.
    if (m_pending) {
        const QFuture<void> shared = m_pending->future;
        co_await _await(shared);
        co_return;
    }
    auto load = std::make_shared<PendingLoad>();
    load->future = load->promise.future();
    // Started before _initializeOnce runs, because that coroutine may complete synchronously and
    // finish the promise before the await below.
    load->promise.start();
    m_pending = load;
    const QFuture<void> future = load->future;
    _initializeOnce(load); // runs on its own (it may finish at once); every caller awaits the future
    co_await _await(future);
}

QCoro::Task<void> AccountEngine::reload()
{
    if (m_pending) {
        const QFuture<void> pending = m_pending->future;
        // A failure of the earlier load is swallowed so reload still goes on. That load has
        // cleared m_pending before settling, so initialize() below starts a fresh load.
        try {
            co_await _await(pending);
        } catch (const std::exception &) {
            // The failed load reported its error to its own callers.
        }
    }
    co_await initialize();
}

QCoro::Task<void> AccountEngine::_initializeOnce(std::shared_ptr<PendingLoad> load)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        const QList<StoredAccount> accounts = co_await m_store.readAccounts();
        const std::optional<QString> storedActive = co_await m_store.readActiveEmail();
        if (!*alive) {
            throw std::runtime_error("account engine released during load");
        }
        QList<AccountSession> sessions;
        for (const StoredAccount &account : accounts) {
            sessions.append(AccountSession::fromAccount(account));
        }
        // Compared by identity, so a stored active address differing only in case or spaces still
        // matches; with none stored, wanted is empty and nothing matches.
        const QString wanted = StoredAccount::identityOf(storedActive.value_or(QString()));
        std::optional<AccountSession> active;
        for (const AccountSession &session : sessions) {
            if (!wanted.isEmpty() && session.account.identity() == wanted) {
                active = session;
                break;
            }
        }
        // With no match the first session becomes active; with no accounts there is no active
        // session.
        if (!active && !sessions.isEmpty()) {
            active = sessions.first();
        }
        m_sessions = sessions;
        m_activeSession = active;
        if (active) {
            // The chosen address is written back, so a fallback choice becomes the stored active
            // one.
            co_await m_store.setActiveEmail(active->account.email);
        }
        if (!*alive) {
            throw std::runtime_error("account engine released during load");
        }
        m_initialized = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the load still registered is cleared, and only while the engine exists.
    if (*alive && m_pending == load) {
        m_pending.reset();
    }
    if (failure) {
        load->promise.setException(failure);
    } else if (*alive) {
        const QList<StoredAccount> current = accounts();
        // accountsChanged fires only when the list differs from the one last announced; changed()
        // follows every successful load.
        if (current != m_announcedAccounts) {
            m_announcedAccounts = current;
            Q_EMIT accountsChanged(current);
        }
        Q_EMIT changed();
    }
    // Finished on every path, so every waiting caller resumes, with the exception when one was
    // set.
    load->promise.finish();
}
