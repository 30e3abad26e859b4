#include "mailbox/push/server_push_coordinator.h"

#include <QCoroFuture>
#include <QPromise>

ServerPushCoordinator::ServerPushCoordinator(const QString &apiBaseUrl, QNetworkAccessManager *http)
    : m_registration(apiBaseUrl, http)
{}

ServerPushCoordinator::~ServerPushCoordinator()
{
    *m_alive = false;
    dispose();
}

void ServerPushCoordinator::start(OpenCallback onOpen)
{
    // No event stream to subscribe to on this platform; onOpen is kept for the day there is one.
    m_onOpen = std::move(onOpen);
}

QCoro::Task<void> ServerPushCoordinator::refresh(bool force)
{
    auto alive = m_alive;
    const std::optional<QFuture<void>> previous = m_pending;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto token = std::make_shared<int>(0);
    m_pending = promise->future();
    m_pendingToken = token;
    try {
        co_await _step(previous, force);
    } catch (...) {
        promise->finish();
        if (*alive && m_pendingToken == token) {
            m_pending.reset();
            m_pendingToken.reset();
        }
        throw;
    }
    promise->finish();
    if (*alive && m_pendingToken == token) {
        m_pending.reset();
        m_pendingToken.reset();
    }
}

QCoro::Task<void> ServerPushCoordinator::_step(std::optional<QFuture<void>> previous, bool force)
{
    auto alive = m_alive;
    if (previous) {
        QFuture<void> before = *previous;
        co_await before;
    }
    if (!*alive)
        co_return;
    co_await m_registration.registerDevice(force);
}

void ServerPushCoordinator::reportBadge(int totalUnread)
{
    // No badge on this platform beyond what the tray shows; kept for a push channel.
    m_badge = totalUnread;
}

void ServerPushCoordinator::withdraw(const QStringList &)
{
    // Nothing was delivered by push on this platform.
}

void ServerPushCoordinator::dispose()
{
    const QList<std::function<void()>> subscriptions = std::exchange(m_subscriptions, {});
    for (const std::function<void()> &cancel : subscriptions)
        cancel();
    m_onOpen = nullptr;
}
