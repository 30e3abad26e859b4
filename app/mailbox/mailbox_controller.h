#pragma once

#include "foundation/account/stored_account.h"
#include "foundation/storage/privacy_preferences.h"
#include "foundation/storage/stored_mail_notification.h"
#include "foundation/storage/swipe_preferences.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/services/imap_results.h"
#include "mail/sync/background/background_sync_result.h"
#include "mailbox/mailbox_view.h"
#include "mailbox/marks/local_marks.h"
#include "mailbox/seams/compose_hooks.h"
#include "mailbox/seams/mail_notification_sink.h"
#include "mailbox/seams/mailbox_account_list.h"
#include "mailbox/seams/message_list_edits.h"
#include "mailbox/seams/settings_listener.h"
#include "mailbox/seams/signature_hooks.h"
#include "mailbox/search/mailbox_search.h"
#include "mailbox/sync/sync_result_applier.h"
#include "mailbox/sync/unread_counts.h"
#include "mailbox/unified_mail_item.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox/views/mailbox_views.h"
#include "mailbox/views/repository_mailbox_source.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ApiClient;
class BackgroundSyncScheduler;
class ImapIdleManager;
class ImapMailService;
class MailCore;
class MailRepository;
class MailSession;
class RealtimeMailCoordinator;
class SessionStore;
class SqliteMailLocalStore;

// The logic of one mailbox screen, wired from parts of their own: the views and their loading
// (MailboxViews over a MailboxSource and the AccountMailboxes), the local marks (LocalMarks), background
// sync results and unread counts (SyncResultApplier, UnreadCounts), search (MailboxSearch), and the seams
// where notifications (MailNotificationSink), compose (ComposeHooks), signatures (SignatureHooks), message
// actions (MessageListEdits)
// and settings (SettingsListener) join. It works over the user's mail session (accounts, mail core, IMAP
// service), runs the session's background services (background sync, realtime coordinator, IDLE) from
// initialize() to dispose() and opens messages in the reading pane. Lives on the UI thread.
class MailboxController : public QObject,
                          public MailboxAccountList,
                          public MessageListEdits,
                          public SettingsListener {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Page size of every list load; a page of more than pageSize - 1 messages means older ones may exist.
    static constexpr int pageSize = AccountMailboxes::pageSize;
    // Older pages are requested when the list has at most this many pixels left below the viewport.
    static constexpr double olderPageThreshold = MailboxViews::olderPageThreshold;

    // session (the stored preferences) and mail (the user's mail session: accounts, mail core, IMAP
    // service, background services) must outlive the controller. api may be null (then signing out skips
    // the provider call). clock gives the current local time (snoozes, seen overrides); empty means
    // QDateTime::currentDateTime.
    MailboxController(SessionStore &session, MailSession &mail, ApiClient *api, Clock clock = {},
                      QObject *parent = nullptr);
    ~MailboxController() override;

    // ---- lifecycle -------------------------------------------------------------------------------------

    // The start order: the session's mail core, blocked senders, accounts, preferences, pinned, snoozed,
    // notifications, snooze timer, All Inboxes, notification baseline, background sync, realtime
    // coordinator, IDLE.
    QCoro::Task<void> initialize();
    // Stops every timer and the session's services in order; the controller is inert afterwards.
    // Idempotent.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    // The app entered (true) or left (false) the foreground.
    void setForeground(bool foreground);
    // The user switched the language: the push registration is renewed.
    void languageChanged();
    bool isForeground() const { return m_foreground; }

    // ---- state -----------------------------------------------------------------------------------------

    const QList<StoredAccount> &accounts() const { return m_accounts; }
    const std::optional<StoredAccount> &selectedAccount() const { return m_views.selectedAccount(); }
    const std::optional<MailFolderItem> &selectedFolder() const { return m_views.selectedFolder(); }
    MailboxView view() const { return m_views.view(); }
    // The address the Unread view is limited to; absent for all accounts or other views.
    const std::optional<QString> &unreadViewAccount() const { return m_views.unreadViewAccount(); }
    // Last known folder list of an account (address compared ignoring case); empty when unknown.
    QList<MailFolderItem> foldersByAccount(const QString &address) const
    {
        return m_mailboxes.folders(address);
    }
    // Loaded inbox messages of an account (first page plus older pages); empty when none.
    QList<MailMessageItem> inboxMessages(const QString &address) const
    {
        return m_mailboxes.inboxMessages(address);
    }
    // The account's inbox folder from its folder list; absent when not known.
    std::optional<MailFolderItem> inboxFolder(const QString &address) const
    {
        return m_mailboxes.inboxFolder(address);
    }
    // The items of the current view, sorted.
    const QList<UnifiedMailItem> &visibleItems() const { return m_views.visibleItems(); }
    // What the list shows: visibleItems without snoozed items (unchanged in the Snoozed view).
    QList<UnifiedMailItem> displayItems() const;
    // The message in the reading pane.
    const std::optional<UnifiedMailItem> &openItem() const { return m_views.openItem(); }
    // Unique key of the message being opened (progress bar); absent when none.
    const std::optional<QString> &openingKey() const { return m_views.openingKey(); }
    bool loading() const { return m_views.loading(); }
    bool loadingOlder() const { return m_views.loadingOlder(); }
    bool hasMore() const { return m_views.hasMore(); }
    bool refreshing() const { return m_views.refreshing(); }
    // Shown instead of the list; absent when the list is shown.
    const std::optional<MailboxListFailure> &failure() const { return m_views.failure(); }
    int accountUnread(const QString &address) const { return m_counts.of(address); }
    int totalUnread() const { return m_counts.total(m_accounts); }
    const QSet<QString> &pinnedKeys() const { return m_marks.pinnedKeys(); }
    const QMap<QString, QDateTime> &snoozedUntil() const { return m_marks.snoozedUntil(); }
    const QSet<QString> &blockedSenders() const { return m_syncResults.blockedSenders(); }
    const PrivacyPreferences &privacyPreferences() const { return m_privacyPreferences; }
    bool blockRemoteImages() const { return m_privacyPreferences.blockRemoteImages; }
    bool blockTrackingPixels() const { return m_privacyPreferences.blockTrackingPixels; }
    const SwipePreferences &swipePreferences() const { return m_swipePreferences; }
    // Notification history, newest first, at most 200.
    const QList<StoredMailNotification> &mailNotifications() const { return m_syncResults.history(); }
    // The key of the current view ("unified::inbox", "virtual::unread", a mailbox key, ...).
    QString viewKey() const { return m_views.viewKey(); }
    // The remembered list offset of a view key (0 when none).
    double savedOffset(const QString &viewKey) const { return m_views.savedOffset(viewKey); }
    int loadGeneration() const { return m_views.loadGeneration(); }
    // Next page number and has-more flag of a mailbox key (address::path, lower case).
    int nextPage(const QString &mailboxKey) const { return m_mailboxes.nextPage(mailboxKey); }
    bool mailboxHasMore(const QString &mailboxKey) const { return m_mailboxes.hasMore(mailboxKey); }
    // The current time by the controller's clock.
    QDateTime now() const;

    // The parts the controller wires together.
    MailboxViews &views() { return m_views; }
    MailboxSearch &search() { return m_search; }
    LocalMarks &marks() { return m_marks; }
    // Where notifications, compose and signatures join; the defaults do nothing. The sinks must outlive the
    // controller.
    void setNotificationSink(MailNotificationSink *sink)
    {
        m_notifications = sink ? sink : &m_noNotifications;
    }
    void setComposeHooks(ComposeHooks *hooks) { m_compose = hooks ? hooks : &m_noCompose; }
    void setSignatureHooks(SignatureHooks *hooks) { m_signatures = hooks ? hooks : &m_noSignatures; }

    // MailboxAccountList: the accounts the mailbox works with, and a fresh read of the stored ones.
    QList<StoredAccount> currentAccounts() const override { return m_accounts; }
    QList<StoredAccount> rereadAccounts() override;

    // The session's services; null while not running.
    MailCore *mailCore() const;
    BackgroundSyncScheduler *backgroundSync() const;
    RealtimeMailCoordinator *realtimeCoordinator() const;
    ImapIdleManager *idleManager() const;

    // ---- views -----------------------------------------------------------------------------------------

    QCoro::Task<void> loadAllInboxes();
    // Unknown addresses (ignoring case) do nothing.
    QCoro::Task<void> openAccountInbox(QString address);
    // Unknown accounts, unknown folders and noSelect folders do nothing.
    QCoro::Task<void> openFolder(QString address, QString folderPath);
    // All accounts, or only the one with this address (unknown addresses do nothing).
    QCoro::Task<void> showUnreadMessages(std::optional<QString> onlyAddress = std::nullopt);
    QCoro::Task<void> showStarredMessages();
    QCoro::Task<void> showPinnedMessages();
    QCoro::Task<void> showSnoozedMessages();
    // Reloads the current view; ignored while a refresh runs.
    QCoro::Task<void> refresh();
    // Appends the next page of the current view.
    QCoro::Task<void> loadOlderMessages();
    // The list's scroll listener: remembers the offset and asks for older pages near the end.
    void handleScroll(double offset, double remainingExtent);

    // ---- reading pane ----------------------------------------------------------------------------------

    // Opens a message: downloads it whole when needed (25 s), marks it read locally at once and on the
    // server in the background (12 s).
    QCoro::Task<void> selectMessage(UnifiedMailItem item);
    void closeMessage();
    // Whether the whole message must be downloaded before it can be shown.
    static bool _messageBodyNeedsHydration(const MailMessageItem &message);

    // ---- search and opening by key ---------------------------------------------------------------------

    // The local search set: every loaded inbox message of every account, newest first; when there is none,
    // the current list.
    QList<UnifiedMailItem> localSearchItems() const;
    // Searches the selectable folders of every account on the server; failing accounts give nothing.
    QCoro::Task<QList<UnifiedMailItem>> searchOnServers(QString text);
    // The same, with the failure of each account that did not answer.
    QCoro::Task<ServerSearchOutcome> searchAllServers(QString text);
    // Opens a message from a notification or push key ("address::inbox::UID"): the account's inbox is
    // shown and, when the message is not loaded yet, an immediate sync is asked for and the inbox looked
    // at again every 750 ms, at most 20 times. A key without a UID only opens the inbox.
    // The window is first shown and brought to the front (see setAppWindow).
    QCoro::Task<void> openMessageByKey(QString key);
    // A push open: its message key, or the account address when the key is missing or empty.
    QCoro::Task<void> openFromPush(QString messageKey, QString accountEmail);
    // The window a message opened by key brings to the front; without one (harnesses) only the host is
    // asked to show its window.
    void setAppWindow(QWindow *window) { m_appWindow = window; }

    // ---- account-level actions -------------------------------------------------------------------------

    // After the add-account dialog reported success: re-read accounts, open the new account's inbox,
    // restart background sync and IDLE.
    QCoro::Task<void> accountsAdded();
    // SettingsListener: the settings screen changed the account list.
    QCoro::Task<void> reloadAccountsAfterSettings() override;
    // SettingsListener: the settings screen closed: swipe and privacy preferences, pinned keys and
    // notifications again.
    QCoro::Task<void> reloadPreferences() override;
    // SettingsListener: the scheduler is replaced by one with the stored interval, or none when background
    // sync is off.
    QCoro::Task<void> reloadSyncPreferences() override;
    // Signs out of every account (the confirmation is the screen's), clears the cache, emits loggedOut.
    QCoro::Task<void> logoutAll();

    // ---- used by message actions and the background scheduler ------------------------------------------

    // One account's background refresh (SyncResultApplier), then the counts and the badge.
    QCoro::Task<void> applyBackgroundSyncResult(BackgroundSyncResult result);
    // Drops snoozes whose wake time has come (the snooze timer's tick); the Snoozed view shows again.
    QCoro::Task<void> releaseExpiredSnoozes();
    // MessageListEdits (see there).
    void replaceVisibleMessage(const UnifiedMailItem &item, const MailMessageItem &message) override;
    void removeVisibleItem(const UnifiedMailItem &item) override;
    void rememberSeen(const QString &address, const QString &folderPath, const MailMessageItem &message,
                      bool seen) override;
    void adjustAccountUnread(const QString &address, int delta) override;
    // mailbox_controller_edits.cpp
    void restoreVisibleItems(const QList<UnifiedMailItem> &items) override;
    void localMarksChanged() override;
    void setBlockedSenders(QSet<QString> senders) override;
    // The account and folder of an item (address and path compared ignoring case); absent when either is
    // not known.
    std::optional<StoredAccount> accountForItem(const UnifiedMailItem &item) const;
    std::optional<MailFolderItem> folderForItem(const UnifiedMailItem &item) const;
    // The open mail core's offline store; null while there is none.
    SqliteMailLocalStore *localStore() const { return _localStore(); }

signals:
    // View, selection, loading, hasMore, refreshing or error changed.
    void stateChanged();
    void visibleItemsChanged();
    void openItemChanged();
    // Unread counts changed.
    void countsChanged();
    void accountsChanged();
    void foldersChanged();
    // Swipe or privacy preferences, pinned keys, snoozes, blocked senders or notifications changed.
    void preferencesChanged();
    // Something to tell the user at the bottom of the screen.
    void notice(const MailboxNotice &notice);
    // Every account was signed out: the root returns to sign-in.
    void loggedOut();
    // The list should jump to this offset (clamped by the view to its extent).
    void scrollTo(double offset);
    // An account's inbox is being opened (from the sidebar, after adding the account, by message key or on
    // refresh): its sidebar tile becomes the only expanded one.
    void accountInboxOpened(const QString &address);

private:
    // wiring of the parts (mailbox_controller_views.cpp)
    void _wireParts();
    std::optional<StoredAccount> _accountFor(const QString &address) const;
    QCoro::Task<void> _openAccountInbox(StoredAccount account);
    MailRepository *_repository() const;
    SqliteMailLocalStore *_localStore() const;
    // An account's folders and first inbox page were stored: its unread count follows.
    void _mailboxStored(const QString &address, const QList<MailFolderItem> &folders);
    void _dropAccountData(const QString &address);

    // orchestration
    QCoro::Task<void> _startBackgroundSync();
    struct ScreenPreferences {
        SwipePreferences swipe;
        PrivacyPreferences privacy;
        QSet<QString> pinned;
        QList<StoredMailNotification> notifications;
    };
    // Swipe and privacy preferences, pinned keys and stored notifications, read in that order; absent when
    // the controller went or was disposed meanwhile.
    QCoro::Task<std::optional<ScreenPreferences>> _readScreenPreferences();
    void _applyScreenPreferences(const ScreenPreferences &preferences);
    void _startRealtimeCoordinator();
    QCoro::Task<void> _startImapIdle();
    void _startSnoozeTimer();
    void _seedNotificationBaseline();
    void _forgetRemovedAccounts(const QList<StoredAccount> &accounts);
    void _updateAppBadge();
    // The seams, kept in the start and stop order: signatures (SignatureHooks), compose (ComposeHooks) and
    // notifications (MailNotificationSink).
    void _configureSignatureSync();
    void _initializeNotifications();
    void _startPushCoordinator();
    void _startScheduledSendEngine();
    void _showSystemNotifications(const QList<StoredMailNotification> &notifications);
    void _dismissNotificationsFor(const QStringList &keys);

    // what the parts are handed: the session store and the IMAP service
    QCoro::Task<void> _saveSnoozes(QMap<QString, QDateTime> snoozed);
    QCoro::Task<void> _saveNotifications(QList<StoredMailNotification> notifications);
    QCoro::Task<void> _moveToJunk(StoredAccount account, MailFolderItem inbox, MailMessageItem message);
    QCoro::Task<QList<MailSearchHit>> _searchMail(StoredAccount account, QList<MailFolderItem> folders,
                                                  QString text);

    // background work nobody awaits; failures are logged
    QCoro::Task<void> _requestImmediateSync();
    QCoro::Task<void> _clearAccountCache(QString address);
    QCoro::Task<void> _keepOnlyAccounts(QStringList addresses);
    QCoro::Task<void> _writeSeenToCache(QString address, QString folderPath, qint64 uid, bool seen);
    QCoro::Task<void> _deleteFromCache(QString address, QString folderPath, qint64 uid);
    static QCoro::Task<void> _wait(std::chrono::milliseconds delay);

    // reading pane
    QCoro::Task<void> _markSeenOnServer(UnifiedMailItem item, StoredAccount account, MailFolderItem folder);
    static QCoro::Task<void> _yieldToEventLoop();

    SessionStore &m_session;
    MailSession &m_mail;
    ApiClient *m_api;
    ImapMailService &m_imap; // the session's
    Clock m_clock;
    QPointer<QWindow> m_appWindow;

    QTimer m_snoozeTimer;
    // Cleared on destruction; coroutines suspended in an await check it before touching the controller.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_disposed = false;
    bool m_foreground = true;

    QList<StoredAccount> m_accounts;
    SwipePreferences m_swipePreferences;
    PrivacyPreferences m_privacyPreferences;

    // The parts, built in this order (each takes the ones above it).
    LocalMarks m_marks{[this](QMap<QString, QDateTime> snoozed) { return _saveSnoozes(std::move(snoozed)); },
                       [this] { return now(); }};
    AccountMailboxes m_mailboxes;
    UnreadCounts m_counts{m_mailboxes};
    RepositoryMailboxSource m_source{[this] { return _repository(); }, m_imap};
    MailboxViews m_views{m_source, *this, m_mailboxes, m_marks};
    NoMailNotifications m_noNotifications;
    MailNotificationSink *m_notifications = &m_noNotifications;
    NoComposeHooks m_noCompose;
    ComposeHooks *m_compose = &m_noCompose;
    NoSignatureHooks m_noSignatures;
    SignatureHooks *m_signatures = &m_noSignatures;
    SyncResultApplier m_syncResults{
        m_mailboxes,
        m_counts,
        m_marks,
        m_views,
        [this](StoredAccount account, MailFolderItem inbox, MailMessageItem message) {
            return _moveToJunk(std::move(account), std::move(inbox), std::move(message));
        },
        [this](QList<StoredMailNotification> history) { return _saveNotifications(std::move(history)); },
        [this] { return now(); }};
    MailboxSearch m_search{*this, m_mailboxes,
                           [this](StoredAccount account, QList<MailFolderItem> folders, QString text) {
                               return _searchMail(std::move(account), std::move(folders), std::move(text));
                           },
                           [this] { return m_views.visibleItems(); }};
};
