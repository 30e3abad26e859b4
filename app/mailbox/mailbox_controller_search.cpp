// The local search set, the server search, and opening a message by its notification or push key.
#include "foundation/desktop/desktop_bridge.h"
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_lists.h"

#include <QCoroTimer>
#include <vector>

namespace {

constexpr std::chrono::milliseconds lookAgainEvery{750};
constexpr int lookAgainTimes = 20;

} // namespace

QList<UnifiedMailItem> MailboxController::localSearchItems() const
{
    const QList<UnifiedMailItem> items = MailboxLists::sortedNewestFirst(_allInboxItems());
    return items.isEmpty() ? m_visibleItems : items;
}

QCoro::Task<QList<UnifiedMailItem>> MailboxController::searchOnServers(QString text)
{
    auto alive = m_alive;
    std::vector<QCoro::Task<AccountAnswer>> searches;
    for (const StoredAccount &account : std::as_const(m_accounts))
        searches.push_back(_searchAccount(account, text));
    QList<UnifiedMailItem> items;
    for (auto &search : searches) {
        AccountAnswer answer = co_await std::move(search);
        if (!*alive)
            co_return QList<UnifiedMailItem>();
        items += answer.items;
    }
    QList<UnifiedMailItem> sorted = MailboxLists::sortedNewestFirst(items);
    co_return sorted;
}

QCoro::Task<MailboxController::AccountAnswer> MailboxController::_searchAccount(StoredAccount account,
                                                                                QString text)
{
    AccountAnswer answer;
    QList<MailFolderItem> folders;
    for (const MailFolderItem &folder : foldersByAccount(account.email)) {
        if (!folder.isNoSelect())
            folders << folder;
    }
    if (folders.isEmpty())
        co_return answer;
    try {
        const QList<MailSearchHit> hits = co_await m_imap.searchMail(account, folders, text);
        for (const MailSearchHit &hit : hits)
            answer.items << UnifiedMailItem(account.email, hit.folder.path(), hit.message);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("server search failed: ") + errorTextOf(std::current_exception()));
    }
    co_return answer;
}

std::optional<MailMessageItem> MailboxController::_loadedInboxMessage(const QString &address,
                                                                      qint64 uid) const
{
    for (const MailMessageItem &message :
         m_inboxMessagesByAccount.value(StoredAccount::identityOf(address))) {
        if (message.message().uid == uid)
            return message;
    }
    return std::nullopt;
}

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
    const bool inboxShown = m_view == MailboxView::accountInbox && !m_selectedFolder && m_selectedAccount &&
                            m_selectedAccount->identity() == account->identity();
    if (!inboxShown) {
        const StoredAccount target = *account;
        co_await _openAccountInbox(target);
        if (!*alive || m_disposed)
            co_return;
    }
    if (!uid)
        co_return;
    std::optional<MailMessageItem> message = _loadedInboxMessage(account->email, *uid);
    if (!message) {
        if (realtimeCoordinator())
            UncaughtErrors::runDetached(_requestImmediateSync());
        for (int attempt = 0; attempt < lookAgainTimes && !message; ++attempt) {
            const std::chrono::milliseconds delay = lookAgainEvery;
            co_await _wait(delay);
            if (!*alive || m_disposed)
                co_return;
            message = _loadedInboxMessage(account->email, *uid);
        }
    }
    if (!message)
        co_return;
    const UnifiedMailItem item =
        UnifiedMailItem::forOpening(account->email, _inboxPathOf(account->email), *message, now());
    co_await selectMessage(item);
}

QCoro::Task<void> MailboxController::openFromPush(QString messageKey, QString accountEmail)
{
    const QString key = messageKey.isEmpty() ? accountEmail + QStringLiteral("::inbox::") : messageKey;
    co_await openMessageByKey(key);
}
