#pragma once

#include "mailbox/push/push_registration_service.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The mailbox's one point of contact for server-sent push. On the desktop no push channel exists: start
// subscribes to nothing and never opens anything, the badge and the withdrawal of delivered notifications
// have no effect, and a refresh runs a registration step that sends nothing. Refreshes still queue: each
// runs after the one asked for before it, never beside it. Lives on the UI thread.
class ServerPushCoordinator {
public:
    // Receives {"message_key", "account_email"} of a push the user opened.
    using OpenCallback = std::function<void(const QVariantMap &data)>;

    // apiBaseUrl: the provisioning API's base URL; http may be null.
    ServerPushCoordinator(const QString &apiBaseUrl, QNetworkAccessManager *http);
    ~ServerPushCoordinator();

    void start(OpenCallback onOpen);
    // Queues one registration step behind the pending refresh and returns when it has run.
    QCoro::Task<void> refresh(bool force = false);
    bool isRefreshing() const { return m_pending.has_value(); }
    void reportBadge(int totalUnread);
    int lastBadge() const { return m_badge; }
    void withdraw(const QStringList &messageKeys);
    // Cancels every subscription.
    void dispose();
    int subscriptionCount() const { return int(m_subscriptions.size()); }
    const PushRegistrationService &registration() const { return m_registration; }

private:
    QCoro::Task<void> _step(std::optional<QFuture<void>> previous, bool force);

    PushRegistrationService m_registration;
    OpenCallback m_onOpen;
    QList<std::function<void()>> m_subscriptions; // cancel functions; empty on this platform
    std::optional<QFuture<void>> m_pending;
    std::shared_ptr<int> m_pendingToken;
    int m_badge = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
