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
    _wireParts();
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

QList<UnifiedMailItem> MailboxController::displayItems() const
{
    return MailboxLists::displayItems(m_views.visibleItems(), m_marks.snoozedUntil(),
                                      m_views.view() == MailboxView::snoozed, now());
}

// ---- list changes of message actions -------------------------------------------------------------------

void MailboxController::replaceVisibleMessage(const UnifiedMailItem &item, const MailMessageItem &message)
{
    const MailboxView view = m_views.view();
    const bool dropFromView = (view == MailboxView::unread && message.isSeen()) ||
                              (view == MailboxView::flagged && !message.isFlagged());
    const std::optional<qint64> uid = message.message().uid;
    if (uid && m_mailboxes.isInboxItem(item))
        m_mailboxes.replaceInboxMessage(item.accountEmail(), *uid, message);
    m_views.replaceItemMessage(item.uniqueKey(), message, dropFromView);
}

void MailboxController::removeVisibleItem(const UnifiedMailItem &item)
{
    if (m_disposed)
        return;
    m_views.removeItem(item.uniqueKey());
    const std::optional<qint64> uid = item.message().message().uid;
    if (uid && m_mailboxes.isInboxItem(item)) {
        const std::optional<MailMessageItem> taken = m_mailboxes.takeInboxMessage(item.accountEmail(), *uid);
        if (taken && !taken->isSeen())
            adjustAccountUnread(item.accountEmail(), -1);
    }
    if (uid && _localStore())
        UncaughtErrors::runDetached(_deleteFromCache(item.accountEmail(), item.folderPath(), *uid));
}

void MailboxController::rememberSeen(const QString &address, const QString &folderPath,
                                     const MailMessageItem &message, bool seen)
{
    const std::optional<qint64> uid = message.message().uid;
    if (!uid)
        return;
    m_marks.rememberSeen(address, message, seen);
    if (seen)
        _dismissNotificationsFor(
            {StoredAccount::identityOf(address) + QStringLiteral("::inbox::") + QString::number(*uid)});
    if (_localStore())
        UncaughtErrors::runDetached(_writeSeenToCache(address, folderPath, *uid, seen));
}

void MailboxController::adjustAccountUnread(const QString &address, int delta)
{
    m_counts.adjust(address, delta);
    emit countsChanged();
    _updateAppBadge();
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
