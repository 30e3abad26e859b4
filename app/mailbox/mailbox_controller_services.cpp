// Start and stop of the per-user mail machinery and the account-level actions.
#include "foundation/api_client.h"
#include "foundation/log.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/repository/mail_core.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/new_mail_detector.h"
#include "foundation/session_store.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/native_mail_engine.h"

#include <utility>

namespace {

QCoro::Task<void> ignoreSyncError(StoredAccount account, std::exception_ptr error)
{
    // Background failures are not shown on the mailbox screen.
    logLine("vontari.mailbox", QStringLiteral("background sync of an account failed: ") + errorTextOf(error));
    Q_UNUSED(account);
    co_return;
}

} // namespace

QCoro::Task<void> MailboxController::initialize()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    _configureSignatureSync();
    // Each stored record is its own keyring round trip: all of them are under way while the mail core
    // opens, and are taken in order below.
    auto blockedRead = m_session.readBlockedSenders();
    auto accountsRead = m_session.readAccounts();
    auto preferencesRead = _readScreenPreferences();
    auto snoozedRead = m_session.readSnoozedMessages();
    co_await _createMailCore();
    if (!*alive || m_disposed)
        co_return;
    QSet<QString> blocked = co_await std::move(blockedRead);
    if (!*alive || m_disposed)
        co_return;
    m_syncResults.setBlockedSenders(blocked);
    QList<StoredAccount> accounts = co_await std::move(accountsRead);
    if (!*alive || m_disposed)
        co_return;
    if (!accounts.isEmpty() && _localStore()) {
        QStringList addresses;
        for (const StoredAccount &account : std::as_const(accounts))
            addresses << account.email;
        UncaughtErrors::runDetached(_keepOnlyAccounts(addresses));
    }
    const std::optional<ScreenPreferences> preferences = co_await std::move(preferencesRead);
    if (!preferences)
        co_return;
    QMap<QString, QDateTime> snoozed = co_await std::move(snoozedRead);
    if (!*alive || m_disposed)
        co_return;

    m_accounts = accounts;
    _applyScreenPreferences(*preferences);
    m_marks.setSnoozedUntil(snoozed);
    m_views.selectAccount(m_accounts.isEmpty() ? std::nullopt
                                               : std::optional<StoredAccount>(m_accounts.first()));
    emit accountsChanged();
    emit preferencesChanged();
    emit stateChanged();

    _startSnoozeTimer();
    co_await loadAllInboxes();
    if (!*alive || m_disposed)
        co_return;
    _seedNotificationBaseline();
    _initializeNotifications();
    _startPushCoordinator();
    co_await _startBackgroundSync();
    if (!*alive || m_disposed)
        co_return;
    _startRealtimeCoordinator();
    co_await _startImapIdle();
    if (!*alive || m_disposed)
        co_return;
    _startScheduledSendEngine();
}

void MailboxController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_views.dispose();
    m_snoozeTimer.stop();
    m_compose->stop();
    // Pending delete timers belong to the message actions and stop with them.
    if (m_realtime)
        m_realtime->dispose();
    if (m_scheduler)
        m_scheduler->dispose();
    if (m_idle)
        m_idle->dispose();
}

void MailboxController::setForeground(bool foreground)
{
    if (m_disposed)
        return;
    m_foreground = foreground;
    if (m_scheduler)
        m_scheduler->setForeground(foreground);
    if (m_idle)
        m_idle->setForeground(foreground);
    if (!foreground)
        return;
    if (m_realtime)
        UncaughtErrors::runDetached(_requestImmediateSync());
    _updateAppBadge();
}

QCoro::Task<void> MailboxController::_createMailCore()
{
    auto alive = m_alive;
    if (m_dataDir.isEmpty()) {
        logLine("vontari.mailbox", QStringLiteral("no data folder: the mailbox reads the server directly"));
        co_return;
    }
    try {
        const QString dataDir = m_dataDir;
        std::unique_ptr<MailCore> core = co_await MailCore::create(*m_engine, dataDir);
        if (!*alive)
            co_return;
        m_mailCore = std::move(core);
    } catch (...) {
        // Without the cache every view reads the server through the IMAP service.
        logLine("vontari.mailbox", QStringLiteral("the mail cache could not be opened: ") +
                                       errorTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::_keepOnlyAccounts(QStringList addresses)
{
    try {
        if (SqliteMailLocalStore *store = _localStore())
            co_await store->keepOnlyAccounts(addresses);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("cache cleanup failed: ") + errorTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::_startBackgroundSync()
{
    auto alive = m_alive;
    if (!_repository() || m_disposed)
        co_return;
    SyncPreferencesStore store(m_secureStore);
    const SyncPreferences preferences = co_await store.read();
    if (!*alive || m_disposed || !_repository())
        co_return;
    if (m_scheduler) {
        m_scheduler->dispose();
        m_scheduler.release()->deleteLater();
    }
    if (!preferences.backgroundSync)
        co_return;
    m_scheduler = std::make_unique<BackgroundSyncScheduler>(
        [this] { return m_accounts; }, BackgroundSyncScheduler::backgroundIntervalFor(preferences),
        BackgroundSyncScheduler::foregroundIntervalFor(preferences), &ignoreSyncError,
        [this](BackgroundSyncResult result) { return applyBackgroundSyncResult(std::move(result)); },
        *_repository());
    m_scheduler->setForeground(m_foreground);
    m_scheduler->start();
}

void MailboxController::_startRealtimeCoordinator()
{
    if (m_disposed)
        return;
    if (m_realtime) {
        m_realtime->dispose();
        m_realtime.release()->deleteLater();
    }
    m_realtime = std::make_unique<RealtimeMailCoordinator>([this] { return _syncNowAction(); });
}

QCoro::Task<void> MailboxController::_syncNowAction()
{
    if (m_scheduler && !m_disposed)
        co_await m_scheduler->syncNow();
}

QCoro::Task<void> MailboxController::_requestImmediateSync()
{
    try {
        if (m_realtime && !m_disposed)
            co_await m_realtime->requestSync(true);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("sync on resume failed: ") + errorTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::_startImapIdle()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    if (m_idle) {
        m_idle->dispose();
        m_idle.release()->deleteLater();
    }
    m_idle = std::make_unique<ImapIdleManager>([this] { return m_accounts; },
                                               [](const StoredAccount &, const QString &) {},
                                               [this](const ImapIdleEvent &) {
                                                   if (m_realtime && !m_disposed)
                                                       UncaughtErrors::runDetached(m_realtime->requestSync());
                                               },
                                               m_idleSettings);
    // A new manager is in the foreground; telling it so would start a second round of connections beside
    // the one start() opens account by account.
    if (!m_foreground)
        m_idle->setForeground(false);
    ImapIdleManager *manager = m_idle.get();
    try {
        co_await manager->start();
    } catch (...) {
        if (*alive)
            logLine("vontari.mailbox",
                    QStringLiteral("IDLE start failed: ") + errorTextOf(std::current_exception()));
    }
}

void MailboxController::_startSnoozeTimer()
{
    m_snoozeTimer.stop();
    if (m_disposed)
        return;
    m_snoozeTimer.start();
    UncaughtErrors::runDetached(releaseExpiredSnoozes());
}

void MailboxController::_seedNotificationBaseline()
{
    m_syncResults.seedBaseline(m_accounts);
}

void MailboxController::_updateAppBadge()
{
    // The badge hook of server push receives totalUnread(); on the desktop it has no visible effect.
    m_notifications->updateBadge(totalUnread());
}

void MailboxController::_configureSignatureSync()
{
    // Signature sync (configure with the API client, then pull all).
    m_compose->configureSignatureSync();
}

void MailboxController::_initializeNotifications()
{
    // The notification manager, with openMessageByKey as tap callback, and server push.
    m_notifications->start(
        [this](const QString &key) { UncaughtErrors::runDetached(openMessageByKey(key)); });
}

void MailboxController::_startPushCoordinator()
{
    // The server-push coordinator starts with the notifications (MailNotificationSink::start).
}

void MailboxController::_startScheduledSendEngine()
{
    m_compose->startScheduledSend();
}

void MailboxController::_showSystemNotifications(const QList<StoredMailNotification> &notifications)
{
    if (!notifications.isEmpty())
        m_notifications->show(notifications);
}

void MailboxController::_dismissNotificationsFor(const QStringList &keys)
{
    if (!keys.isEmpty())
        m_notifications->dismiss(keys);
}

// ---- account-level actions -----------------------------------------------------------------------------

void MailboxController::_forgetRemovedAccounts(const QList<StoredAccount> &accounts)
{
    QSet<QString> kept;
    for (const StoredAccount &account : accounts)
        kept.insert(account.identity());
    for (const StoredAccount &account : std::as_const(m_accounts)) {
        if (kept.contains(account.identity()))
            continue;
        if (_localStore())
            UncaughtErrors::runDetached(_clearAccountCache(account.email));
        _dropAccountData(account.email);
    }
}

QCoro::Task<void> MailboxController::_clearAccountCache(QString address)
{
    try {
        // The cache keys rows by the address as it was stored; clear that form and the lower-case one.
        const QString lower = StoredAccount::identityOf(address);
        if (SqliteMailLocalStore *store = _localStore())
            co_await store->clearAccount(lower);
        if (address != lower) {
            if (SqliteMailLocalStore *store = _localStore())
                co_await store->clearAccount(address);
        }
    } catch (...) {
        logLine("vontari.mailbox", QStringLiteral("clearing an account's cache failed: ") +
                                       errorTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::accountsAdded()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    QSet<QString> known;
    for (const StoredAccount &account : std::as_const(m_accounts))
        known.insert(account.identity());
    QList<StoredAccount> accounts = co_await m_session.readAccounts();
    if (!*alive || m_disposed)
        co_return;
    if (accounts.isEmpty()) {
        std::optional<StoredAccount> active = co_await m_session.readActiveAccount();
        if (!*alive || m_disposed)
            co_return;
        if (active)
            accounts << *active;
    }
    _forgetRemovedAccounts(accounts);
    m_accounts = accounts;
    emit accountsChanged();
    std::optional<StoredAccount> added;
    for (const StoredAccount &account : std::as_const(m_accounts)) {
        if (!known.contains(account.identity()))
            added = account;
    }
    if (added) {
        const StoredAccount account = *added;
        co_await _openAccountInbox(account);
    } else {
        co_await loadAllInboxes();
    }
    if (!*alive || m_disposed)
        co_return;
    co_await _startBackgroundSync();
    if (!*alive || m_disposed)
        co_return;
    co_await _startImapIdle();
}

QCoro::Task<void> MailboxController::reloadAccountsAfterSettings()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    QList<StoredAccount> accounts = co_await m_session.readAccounts();
    if (!*alive || m_disposed)
        co_return;
    QSet<QString> blocked = co_await m_session.readBlockedSenders();
    if (!*alive || m_disposed)
        co_return;
    m_syncResults.setBlockedSenders(blocked);
    _forgetRemovedAccounts(accounts);

    QSet<QString> listed;
    for (const StoredAccount &account : std::as_const(accounts))
        listed.insert(account.identity());
    for (const QString &key : m_mailboxes.addresses()) {
        if (!listed.contains(key))
            _dropAccountData(key);
    }
    m_accounts = accounts;
    m_views.keepSelectionAmong(m_accounts);
    emit accountsChanged();
    emit foldersChanged();
    emit countsChanged();
    emit stateChanged();
    emit preferencesChanged();

    if (m_accounts.isEmpty()) {
        if (m_scheduler) {
            m_scheduler->dispose();
            m_scheduler.release()->deleteLater();
        }
        emit loggedOut();
        co_return;
    }
    co_await loadAllInboxes();
    if (!*alive || m_disposed)
        co_return;
    co_await _startBackgroundSync();
}

QCoro::Task<void> MailboxController::reloadPreferences()
{
    const std::optional<ScreenPreferences> preferences = co_await _readScreenPreferences();
    if (!preferences)
        co_return;
    _applyScreenPreferences(*preferences);
    emit preferencesChanged();
}

QCoro::Task<std::optional<MailboxController::ScreenPreferences>> MailboxController::_readScreenPreferences()
{
    auto alive = m_alive;
    // Independent keyring reads, all under way at once.
    auto swipeRead = m_session.readSwipePreferences();
    auto privacyRead = m_session.readPrivacyPreferences();
    auto pinnedRead = m_session.readPinnedMessageKeys();
    auto notificationsRead = m_session.readMailNotifications();
    ScreenPreferences preferences;
    preferences.swipe = co_await std::move(swipeRead);
    preferences.privacy = co_await std::move(privacyRead);
    preferences.pinned = co_await std::move(pinnedRead);
    preferences.notifications = co_await std::move(notificationsRead);
    if (!*alive || m_disposed)
        co_return std::nullopt;
    std::optional<ScreenPreferences> read = preferences;
    co_return read;
}

void MailboxController::_applyScreenPreferences(const ScreenPreferences &preferences)
{
    m_swipePreferences = preferences.swipe;
    m_privacyPreferences = preferences.privacy;
    m_marks.setPinnedKeys(preferences.pinned);
    m_syncResults.setHistory(preferences.notifications);
}

QCoro::Task<void> MailboxController::logoutAll()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    const QList<StoredAccount> accounts = m_accounts;
    for (const StoredAccount &account : accounts) {
        try {
            if (m_api) {
                co_await m_api->logoutAccount(account);
            } else {
                const QString email = account.email;
                co_await m_session.removeAccount(email);
            }
        } catch (...) {
            logLine("vontari.mailbox", QStringLiteral("sign-out of an account failed: ") +
                                           errorTextOf(std::current_exception()));
        }
        if (!*alive)
            co_return;
    }
    try {
        if (SqliteMailLocalStore *store = _localStore())
            co_await store->clearAll();
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("clearing the mail cache failed: ") + errorTextOf(std::current_exception()));
    }
    if (!*alive)
        co_return;
    emit loggedOut();
}
