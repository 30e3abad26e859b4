// The local search set and the server search (MailboxSearch), and opening a message by its notification
// or push key.
#include "foundation/desktop/desktop_bridge.h"
#include "foundation/uncaught_errors.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "mailbox/mailbox_controller.h"

#include <QCoroTimer>
#include <vector>

namespace {

// Together these allow up to 20 checks 750 ms apart, about 15 seconds, for a message that has not
// arrived yet.
constexpr std::chrono::milliseconds lookAgainEvery{750};
constexpr int lookAgainTimes = 20;

} // namespace

QList<UnifiedMailItem> MailboxController::localSearchItems() const
{
    return m_search.localItems();
}

QCoro::Task<QList<UnifiedMailItem>> MailboxController::searchOnServers(QString text)
{
    QList<UnifiedMailItem> found = co_await m_search.searchOnServers(std::move(text));
    co_return found;
}

QCoro::Task<ServerSearchOutcome> MailboxController::searchAllServers(QString text)
{
    ServerSearchOutcome outcome = co_await m_search.searchAllServers(std::move(text));
    co_return outcome;
}

// Waits on a single-shot timer so other work keeps running during the delay.
QCoro::Task<void> MailboxController::_wait(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

QCoro::Task<void> MailboxController::openMessageByKey(QString key)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    // The window is shown without waiting; only bringing it to the front is awaited.
    UncaughtErrors::runDetached(DesktopBridge::showWindow());
    if (m_appWindow) {
        QWindow *window = m_appWindow;
        co_await bringAppWindowToFront(window);
        if (!*alive || m_disposed)
            co_return;
    }
    const QStringList parts = key.split(QStringLiteral("::"));
    const QString address = parts.first().trimmed().toLower();
    std::optional<qint64> uid;
    if (parts.size() >= 3) {
        bool ok = false;
        const qint64 parsed = parts.last().toLongLong(&ok);
        if (ok)
            uid = parsed;
    }
    const std::optional<StoredAccount> account = _accountFor(address);
    if (!account)
        co_return;
    const std::optional<StoredAccount> &selected = m_views.selectedAccount();
    // The account inbox is opened unless it is already shown with no folder selected for the same
    // account.
    const bool inboxShown = m_views.view() == MailboxView::accountInbox && !m_views.selectedFolder() &&
                            selected && selected->identity() == account->identity();
    if (!inboxShown) {
        const StoredAccount target = *account;
        co_await _openAccountInbox(target);
        if (!*alive || m_disposed)
            co_return;
    }
    // Without a UID only the account inbox is opened.
    if (!uid)
        co_return;
    std::optional<MailMessageItem> message = m_mailboxes.inboxMessage(account->email, *uid);
    // A message not yet loaded triggers a sync when realtime sync is running, then the loaded
    // inbox is checked again on each wait.
    if (!message) {
        if (realtimeCoordinator())
            UncaughtErrors::runDetached(_requestImmediateSync());
        for (int attempt = 0; attempt < lookAgainTimes && !message; ++attempt) {
            const std::chrono::milliseconds delay = lookAgainEvery;
            co_await _wait(delay);
            if (!*alive || m_disposed)
                co_return;
            message = m_mailboxes.inboxMessage(account->email, *uid);
        }
    }
    if (!message)
        co_return;
    // The message is always opened from the account's inbox path, whatever folder the key named.
    const UnifiedMailItem item =
        UnifiedMailItem::forOpening(account->email, m_mailboxes.inboxPath(account->email), *message, now());
    co_await selectMessage(item);
}

QCoro::Task<void> MailboxController::openFromPush(QString messageKey, QString accountEmail)
{
    // An empty messageKey becomes "<email>::inbox::", whose empty last part yields no UID, so only
    // that account's inbox is opened.
    const QString key = messageKey.isEmpty() ? accountEmail + QStringLiteral("::inbox::") : messageKey;
    co_await openMessageByKey(key);
}
