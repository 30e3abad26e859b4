#include "mailbox/mailbox_controller.h"

#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/session/mail_session.h"
#include "mailbox/unified_inbox_merger.h"

#include <algorithm>

MailboxController::MailboxController(SessionStore &session, MailSession &mail, ApiClient *api, Clock clock,
                                     QObject *parent)
    : QObject(parent), m_session(session), m_mail(mail), m_api(api), m_imap(mail.imap()),
      m_clock(std::move(clock))
{
    m_snoozeTimer.setInterval(std::chrono::seconds(60));
    connect(&m_snoozeTimer, &QTimer::timeout, this,
            [this] { UncaughtErrors::runDetached(releaseExpiredSnoozes()); });
}

MailboxController::~MailboxController()
{
    dispose();
    *m_alive = false;
}

MailCore *MailboxController::mailCore() const
{
    return m_mail.mailCore();
}

BackgroundSyncScheduler *MailboxController::backgroundSync() const
{
    return m_mail.backgroundSync();
}

RealtimeMailCoordinator *MailboxController::realtimeCoordinator() const
{
    return m_mail.realtimeCoordinator();
}

ImapIdleManager *MailboxController::idleManager() const
{
    return m_mail.idleManager();
}

QDateTime MailboxController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// ---- lookups -------------------------------------------------------------------------------------------

QList<MailFolderItem> MailboxController::foldersByAccount(const QString &address) const
{
    return m_foldersByAccount.value(StoredAccount::identityOf(address));
}

QList<MailMessageItem> MailboxController::inboxMessages(const QString &address) const
{
    return m_inboxMessagesByAccount.value(StoredAccount::identityOf(address));
}

std::optional<MailFolderItem> MailboxController::inboxFolder(const QString &address) const
{
    return MailboxLists::inboxOf(foldersByAccount(address));
}

QString MailboxController::_inboxPathOf(const QString &address) const
{
    const std::optional<MailFolderItem> inbox = inboxFolder(address);
    return inbox ? inbox->path() : QStringLiteral("INBOX");
}

std::optional<StoredAccount> MailboxController::_accountFor(const QString &address) const
{
    const QString key = StoredAccount::identityOf(address);
    for (const StoredAccount &account : m_accounts) {
        if (account.identity() == key)
            return account;
    }
    return std::nullopt;
}

std::optional<MailFolderItem> MailboxController::_folderFor(const QString &address, const QString &path) const
{
    for (const MailFolderItem &folder : foldersByAccount(address)) {
        if (folder.path().compare(path, Qt::CaseInsensitive) == 0)
            return folder;
    }
    return std::nullopt;
}

MailRepository *MailboxController::_repository() const
{
    MailCore *core = m_mail.mailCore();
    return core ? &core->repository() : nullptr;
}

SqliteMailLocalStore *MailboxController::_localStore() const
{
    MailCore *core = m_mail.mailCore();
    return core ? &core->localStore() : nullptr;
}

QString MailboxController::viewKey() const
{
    switch (m_view) {
    case MailboxView::snoozed:
        return QStringLiteral("virtual::snoozed");
    case MailboxView::pinned:
        return QStringLiteral("virtual::pinned");
    case MailboxView::flagged:
        return QStringLiteral("virtual::starred");
    case MailboxView::unread:
        return m_unreadViewAccount ? QStringLiteral("virtual::unread::") + m_unreadViewAccount->toLower()
                                   : QStringLiteral("virtual::unread");
    case MailboxView::allInboxes:
    case MailboxView::accountInbox:
    case MailboxView::folder:
        break;
    }
    if (m_view == MailboxView::allInboxes || !m_selectedAccount)
        return QStringLiteral("unified::inbox");
    const QString path = m_selectedFolder ? m_selectedFolder->path() : QStringLiteral("INBOX");
    return MailboxKeys::mailboxKey(m_selectedAccount->email, path);
}

QList<UnifiedMailItem> MailboxController::displayItems() const
{
    return MailboxLists::displayItems(m_visibleItems, m_snoozedUntil, m_view == MailboxView::snoozed, now());
}

// ---- unread counts -------------------------------------------------------------------------------------

int MailboxController::accountUnread(const QString &address) const
{
    const QString key = StoredAccount::identityOf(address);
    const auto it = m_unreadByAccount.constFind(key);
    if (it != m_unreadByAccount.constEnd())
        return *it;
    return MailboxLists::unseenCount(m_inboxMessagesByAccount.value(key));
}

int MailboxController::totalUnread() const
{
    int total = 0;
    for (const StoredAccount &account : m_accounts)
        total += accountUnread(account.email);
    return total;
}

void MailboxController::_refreshAccountUnreadFromFolders(const QString &address,
                                                         const QList<MailFolderItem> &folders)
{
    const QString key = StoredAccount::identityOf(address);
    m_unreadByAccount.insert(key,
                             MailboxLists::unreadFromFolders(m_inboxMessagesByAccount.value(key), folders));
    emit countsChanged();
    _updateAppBadge();
}

void MailboxController::adjustAccountUnread(const QString &address, int delta)
{
    const QString key = StoredAccount::identityOf(address);
    m_unreadByAccount.insert(key, std::max(0, accountUnread(address) + delta));
    emit countsChanged();
    _updateAppBadge();
}

// ---- stored lists --------------------------------------------------------------------------------------

QList<MailMessageItem> MailboxController::_applySeenOverrides(const QString &address,
                                                              QList<MailMessageItem> messages)
{
    return m_seenOverrides.apply(address, std::move(messages), now());
}

void MailboxController::_storeMailbox(const StoredAccount &account, const QList<MailFolderItem> &folders,
                                      QList<MailMessageItem> messages)
{
    const QString key = account.identity();
    m_foldersByAccount.insert(key, folders);
    m_inboxMessagesByAccount.insert(key, _applySeenOverrides(account.email, std::move(messages)));
    emit foldersChanged();
    _refreshAccountUnreadFromFolders(account.email, folders);
}

void MailboxController::_dropAccountData(const QString &address)
{
    const QString key = StoredAccount::identityOf(address);
    m_foldersByAccount.remove(key);
    m_inboxMessagesByAccount.remove(key);
    m_unreadByAccount.remove(key);
    m_notificationBaseline.remove(key);
}

QList<UnifiedMailItem> MailboxController::_inboxItems(const StoredAccount &account,
                                                      const QList<MailMessageItem> &messages) const
{
    return MailboxLists::itemsFor(account.email, _inboxPathOf(account.email), messages);
}

QList<UnifiedMailItem> MailboxController::_allInboxItems() const
{
    QList<UnifiedMailItem> items;
    for (const StoredAccount &account : m_accounts)
        items += _inboxItems(account, m_inboxMessagesByAccount.value(account.identity()));
    return items;
}

QList<UnifiedMailItem> MailboxController::_mergedInboxItems() const
{
    return UnifiedInboxMerger::merge(_allInboxItems());
}

bool MailboxController::_anyInboxHasMore() const
{
    for (const StoredAccount &account : m_accounts) {
        const std::optional<MailFolderItem> inbox = inboxFolder(account.email);
        if (inbox && mailboxHasMore(MailboxKeys::mailboxKey(account.email, inbox->path())))
            return true;
    }
    return false;
}

// ---- scrolling -----------------------------------------------------------------------------------------

void MailboxController::handleScroll(double offset, double remainingExtent)
{
    if (m_disposed)
        return;
    m_currentOffset = offset;
    if (!m_restoreOffset)
        m_scrollOffsetByView.insert(viewKey(), offset);
    if (!m_loading && !m_loadingOlder && m_hasMore && remainingExtent <= olderPageThreshold)
        UncaughtErrors::runDetached(loadOlderMessages());
}

void MailboxController::_publishVisibleItems(const QString &scrollKey)
{
    // Read before the list learns of its new rows: resetting them reports offset 0 for this view.
    const double offset = m_restoreOffset.value_or(savedOffset(scrollKey));
    m_restoreOffset.reset();
    emit visibleItemsChanged();
    emit stateChanged();
    m_currentOffset = offset;
    emit scrollTo(offset);
}

void MailboxController::_scrollToTop()
{
    m_restoreOffset.reset();
    m_currentOffset = 0;
    emit scrollTo(0);
}

// ---- list changes of message actions -------------------------------------------------------------------

void MailboxController::replaceVisibleMessage(const UnifiedMailItem &item, const MailMessageItem &message)
{
    const QString key = item.uniqueKey();
    const bool dropFromView = (m_view == MailboxView::unread && message.isSeen()) ||
                              (m_view == MailboxView::flagged && !message.isFlagged());
    QList<UnifiedMailItem> items;
    items.reserve(m_visibleItems.size());
    for (const UnifiedMailItem &visible : std::as_const(m_visibleItems)) {
        if (visible.uniqueKey() != key)
            items.append(visible);
        else if (!dropFromView)
            items.append(visible.withMessage(message));
    }
    m_visibleItems = items;

    const std::optional<qint64> uid = message.message().uid;
    const QString account = item.accountKey();
    const std::optional<MailFolderItem> folder = _folderFor(item.accountEmail(), item.folderPath());
    const bool inInbox = folder
                             ? folder->isInbox()
                             : item.folderPath().compare(QStringLiteral("INBOX"), Qt::CaseInsensitive) == 0;
    if (uid && inInbox && m_inboxMessagesByAccount.contains(account)) {
        QList<MailMessageItem> &loaded = m_inboxMessagesByAccount[account];
        for (MailMessageItem &entry : loaded) {
            if (entry.message().uid == uid)
                entry = message;
        }
    }
    emit visibleItemsChanged();
}

void MailboxController::removeVisibleItem(const UnifiedMailItem &item)
{
    if (m_disposed)
        return;
    const QString key = item.uniqueKey();
    m_visibleItems.removeIf([&](const UnifiedMailItem &visible) { return visible.uniqueKey() == key; });
    if (m_openItem && m_openItem->uniqueKey() == key) {
        m_openItem.reset();
        emit openItemChanged();
    }
    const std::optional<qint64> uid = item.message().message().uid;
    const QString account = item.accountKey();
    const std::optional<MailFolderItem> folder = _folderFor(item.accountEmail(), item.folderPath());
    const bool inInbox = folder
                             ? folder->isInbox()
                             : item.folderPath().compare(QStringLiteral("INBOX"), Qt::CaseInsensitive) == 0;
    if (uid && inInbox && m_inboxMessagesByAccount.contains(account)) {
        QList<MailMessageItem> &loaded = m_inboxMessagesByAccount[account];
        const auto it = std::find_if(loaded.begin(), loaded.end(),
                                     [&](const MailMessageItem &m) { return m.message().uid == uid; });
        if (it != loaded.end()) {
            const bool wasUnseen = !it->isSeen();
            loaded.erase(it);
            if (wasUnseen)
                adjustAccountUnread(item.accountEmail(), -1);
        }
    }
    emit visibleItemsChanged();
    if (uid && _localStore())
        UncaughtErrors::runDetached(_deleteFromCache(item.accountEmail(), item.folderPath(), *uid));
}

void MailboxController::rememberSeen(const QString &address, const QString &folderPath,
                                     const MailMessageItem &message, bool seen)
{
    const std::optional<qint64> uid = message.message().uid;
    if (!uid)
        return;
    m_seenOverrides.remember(address, message, seen, now());
    if (seen)
        _dismissNotificationsFor(
            {StoredAccount::identityOf(address) + QStringLiteral("::inbox::") + QString::number(*uid)});
    if (_localStore())
        UncaughtErrors::runDetached(_writeSeenToCache(address, folderPath, *uid, seen));
}

QCoro::Task<void> MailboxController::_writeSeenToCache(QString address, QString folderPath, qint64 uid,
                                                       bool seen)
{
    auto alive = m_alive;
    try {
        SqliteMailLocalStore *store = _localStore();
        if (!store)
            co_return;
        std::optional<CachedMailMessage> cached = co_await store->readMessage(address, folderPath, uid);
        if (!*alive || !cached || cached->isSeen == seen)
            co_return;
        store = _localStore();
        if (!store)
            co_return;
        QList<CachedMailMessage> rows;
        rows << cached->copyWith(seen);
        co_await store->saveMessages(rows);
    } catch (...) {
        // The cache copy is only a convenience; the next sync corrects it.
    }
}

QCoro::Task<void> MailboxController::_deleteFromCache(QString address, QString folderPath, qint64 uid)
{
    try {
        if (SqliteMailLocalStore *store = _localStore())
            co_await store->deleteMessage(address, folderPath, uid);
    } catch (...) {
        // Ignored: the next sync of the folder removes it as well.
    }
}
