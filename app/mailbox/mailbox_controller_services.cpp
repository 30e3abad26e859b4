// The screen's start and stop over the user's mail session, and the account-level actions.
#include "foundation/api_client.h"
#include "foundation/log.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/new_mail_detector.h"
#include "mailbox/session/mail_session.h"

#include <utility>

// Each await is followed by an alive and disposed check, so a dispose during start-up stops every
// later step; the services start in a fixed order: inboxes loaded, notification baseline,
// notifications, background sync, realtime coordinator, IMAP IDLE, then scheduled send.
QCoro::Task<void> MailboxController::initialize()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    _configureSignatureSync();
    // Each stored record is its own keyring round trip: all of them are under way while the mail core
    // opens, and are taken in order below.
    auto blockedRead = m_session.readBlockedSenders();
    auto preferencesRead = _readScreenPreferences();
    auto snoozedRead = m_session.readSnoozedMessages();
    co_await m_mail.openMailCore();
    if (!*alive || m_disposed)
        co_return;
    QSet<QString> blocked = co_await std::move(blockedRead);
    if (!*alive || m_disposed)
        co_return;
    // Blocked senders are applied before the accounts, so they are in place before any inbox is
    // loaded.
    m_syncResults.setBlockedSenders(blocked);
    const QList<StoredAccount> accounts = m_mail.accounts();
    // With no accounts the cache is left as it is; otherwise rows of other addresses are pruned
    // without waiting.
    if (!accounts.isEmpty() && _localStore()) {
        QStringList addresses;
        for (const StoredAccount &account : accounts)
            addresses << account.email;
        UncaughtErrors::runDetached(_keepOnlyAccounts(addresses));
    }
    const std::optional<ScreenPreferences> preferences = co_await std::move(preferencesRead);
    // No preferences means the controller went away while they were read.
    if (!preferences)
        co_return;
    QMap<QString, QDateTime> snoozed = co_await std::move(snoozedRead);
    if (!*alive || m_disposed)
        co_return;

    m_accounts = accounts;
    _applyScreenPreferences(*preferences);
    m_marks.setSnoozedUntil(snoozed);
    // The first stored account is selected, or none when there are no accounts.
    m_views.selectAccount(m_accounts.isEmpty() ? std::nullopt
                                               : std::optional<StoredAccount>(m_accounts.first()));
    emit accountsChanged();
    emit preferencesChanged();
    emit stateChanged();

    _startSnoozeTimer();
    co_await loadAllInboxes();
    if (!*alive || m_disposed)
        co_return;
    // The notification baseline is seeded from the accounts only after all inboxes have loaded.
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
    // The flag is set first, so every running coroutine that checks m_disposed stops at its next
    // check.
    m_disposed = true;
    m_views.dispose();
    m_snoozeTimer.stop();
    m_compose->stop();
    // Pending delete timers belong to the message actions and stop with them.
    m_mail.stopServices(this);
}

void MailboxController::setForeground(bool foreground)
{
    if (m_disposed)
        return;
    // The mail services learn of every change, but only a return to the foreground triggers a sync
    // request, signature resume, push refresh and badge update.
    m_foreground = foreground;
    m_mail.setForeground(foreground);
    if (!foreground)
        return;
    if (realtimeCoordinator())
        UncaughtErrors::runDetached(_requestImmediateSync());
    m_signatures->resumed();
    m_notifications->refreshPush(false);
    _updateAppBadge();
}

void MailboxController::languageChanged()
{
    // A language change refreshes push with true, unlike the return to the foreground, which
    // passes false.
    if (!m_disposed)
        m_notifications->refreshPush(true);
}

QCoro::Task<void> MailboxController::_keepOnlyAccounts(QStringList addresses)
{
    try {
        // Cache pruning failures are only logged, so a detached run never raises.
        if (SqliteMailLocalStore *store = _localStore())
            co_await store->keepOnlyAccounts(addresses);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("cache cleanup failed: ") + errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::_startBackgroundSync()
{
    // Without a repository no background sync starts.
    if (!_repository() || m_disposed)
        co_return;
    // Each result the background sync delivers is passed on to applyBackgroundSyncResult.
    co_await m_mail.startBackgroundSync(
        this, [this](BackgroundSyncResult result) { return applyBackgroundSyncResult(std::move(result)); });
}

void MailboxController::_startRealtimeCoordinator()
{
    if (!m_disposed)
        m_mail.startRealtimeCoordinator(this);
}

QCoro::Task<void> MailboxController::_requestImmediateSync()
{
    if (!m_disposed)
        co_await m_mail.requestImmediateSync();
}

QCoro::Task<void> MailboxController::_startImapIdle()
{
    if (!m_disposed)
        co_await m_mail.startImapIdle(this);
}

void MailboxController::_startSnoozeTimer()
{
    // The timer is stopped before the disposed check, so a disposed controller is left with the
    // timer stopped; otherwise it restarts and expired snoozes are released at once.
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
    // Signature sync: configured, then every account's signature pulled (not waited for).
    m_signatures->configureSignatureSync();
}

void MailboxController::_initializeNotifications()
{
    // The notification manager, with openMessageByKey as tap callback, and server push.
    m_notifications->start([this, alive = m_alive](const QString &key) {
        if (*alive && !m_disposed)
            UncaughtErrors::runDetached(openMessageByKey(key));
    });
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
    // Accounts are compared by identity; each account in m_accounts missing from the new list has
    // its cache cleared when a store exists and its in-memory data dropped.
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
                                       errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MailboxController::accountsAdded()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    // Identities known before the reload decide which accounts are new.
    QSet<QString> known;
    for (const StoredAccount &account : std::as_const(m_accounts))
        known.insert(account.identity());
    co_await m_mail.reloadAccounts();
    if (!*alive || m_disposed)
        co_return;
    const QList<StoredAccount> accounts = m_mail.accounts();
    m_notifications->refreshPush(true);
    _forgetRemovedAccounts(accounts);
    m_accounts = accounts;
    emit accountsChanged();
    std::optional<StoredAccount> added;
    for (const StoredAccount &account : std::as_const(m_accounts)) {
        // If several accounts are new, the last one in the list is opened; with none new, all
        // inboxes are reloaded.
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
    co_await m_mail.reloadAccounts();
    if (!*alive || m_disposed)
        co_return;
    const QList<StoredAccount> accounts = m_mail.accounts();
    m_notifications->refreshPush(true);
    // Blocked senders are read again because the settings screen may have changed them.
    QSet<QString> blocked = co_await m_session.readBlockedSenders();
    if (!*alive || m_disposed)
        co_return;
    m_syncResults.setBlockedSenders(blocked);
    _forgetRemovedAccounts(accounts);

    QSet<QString> listed;
    for (const StoredAccount &account : std::as_const(accounts))
        listed.insert(account.identity());
    // In-memory data under any address not among the listed identities is dropped too, even if
    // that address was never in m_accounts.
    for (const QString &key : m_mailboxes.addresses()) {
        if (!listed.contains(key))
            _dropAccountData(key);
    }
    m_accounts = accounts;
    // The selection is kept only if it is still among the accounts.
    m_views.keepSelectionAmong(m_accounts);
    emit accountsChanged();
    emit foldersChanged();
    emit countsChanged();
    emit stateChanged();
    emit preferencesChanged();

    // With no accounts left, background sync stops and the screen reports a logout instead of
    // loading inboxes.
    if (m_accounts.isEmpty()) {
        m_mail.stopBackgroundSync(this);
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
    // The badge preference may have changed.
    _updateAppBadge();
}

QCoro::Task<void> MailboxController::reloadSyncPreferences()
{
    if (!m_disposed)
        co_await _startBackgroundSync();
}

QCoro::Task<std::optional<MailboxController::ScreenPreferences>> MailboxController::_readScreenPreferences()
{
    // All four reads start before the first await; the result is nullopt when the controller is
    // gone, and callers then apply nothing.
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
    // A copy of the account list is walked, so changes to m_accounts during the awaits do not
    // affect the loop.
    const QList<StoredAccount> accounts = m_accounts;
    for (const StoredAccount &account : accounts) {
        // A failed sign-out is logged and the loop moves on; the API signs out when present,
        // otherwise the account is only removed from the session.
        try {
            if (m_api) {
                co_await m_api->logoutAccount(account);
            } else {
                const QString email = account.email;
                co_await m_session.removeAccount(email);
            }
        } catch (...) {
            logLine("vontari.mailbox", QStringLiteral("sign-out of an account failed: ") +
                                           errorLogTextOf(std::current_exception()));
        }
        if (!*alive)
            co_return;
    }
    // The cache is cleared after all sign-outs, and loggedOut is emitted even if some of them
    // failed.
    try {
        if (SqliteMailLocalStore *store = _localStore())
            co_await store->clearAll();
    } catch (...) {
        logLine("vontari.mailbox", QStringLiteral("clearing the mail cache failed: ") +
                                       errorLogTextOf(std::current_exception()));
    }
    if (!*alive)
        co_return;
    emit loggedOut();
}
