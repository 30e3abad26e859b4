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
#include "mailbox/seen_overrides.h"
#include "mailbox/unified_mail_item.h"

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

// The logic of one mailbox screen: which messages the list shows and where they come from (cache first,
// then the server), paging, unread counts, opening a message. It works over the user's mail session (mail
// core, IMAP service) and runs the session's background services (background sync, realtime coordinator,
// IDLE) from initialize() to dispose(). Lives on the UI thread.
// Results of a view the user already left are dropped (loadGeneration).
class MailboxController : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Page size of every list load; a page of more than pageSize - 1 messages means older ones may exist.
    static constexpr int pageSize = 30;
    // Older pages are requested when the list has at most this many pixels left below the viewport.
    static constexpr double olderPageThreshold = 960;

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
    bool isForeground() const { return m_foreground; }

    // ---- state -----------------------------------------------------------------------------------------

    const QList<StoredAccount> &accounts() const { return m_accounts; }
    const std::optional<StoredAccount> &selectedAccount() const { return m_selectedAccount; }
    const std::optional<MailFolderItem> &selectedFolder() const { return m_selectedFolder; }
    MailboxView view() const { return m_view; }
    // The address the Unread view is limited to; absent for all accounts or other views.
    const std::optional<QString> &unreadViewAccount() const { return m_unreadViewAccount; }
    // Last known folder list of an account (address compared ignoring case); empty when unknown.
    QList<MailFolderItem> foldersByAccount(const QString &address) const;
    // Loaded inbox messages of an account (first page plus older pages); empty when none.
    QList<MailMessageItem> inboxMessages(const QString &address) const;
    // The account's inbox folder from its folder list; absent when not known.
    std::optional<MailFolderItem> inboxFolder(const QString &address) const;
    // The items of the current view, sorted.
    const QList<UnifiedMailItem> &visibleItems() const { return m_visibleItems; }
    // What the list shows: visibleItems without snoozed items (unchanged in the Snoozed view).
    QList<UnifiedMailItem> displayItems() const;
    // The message in the reading pane.
    const std::optional<UnifiedMailItem> &openItem() const { return m_openItem; }
    // Unique key of the message being opened (progress bar); absent when none.
    const std::optional<QString> &openingKey() const { return m_openingKey; }
    bool loading() const { return m_loading; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool hasMore() const { return m_hasMore; }
    bool refreshing() const { return m_refreshing; }
    // Shown instead of the list; absent when the list is shown.
    const std::optional<QString> &errorText() const { return m_errorText; }
    int accountUnread(const QString &address) const;
    int totalUnread() const;
    const QSet<QString> &pinnedKeys() const { return m_pinnedKeys; }
    const QMap<QString, QDateTime> &snoozedUntil() const { return m_snoozedUntil; }
    const QSet<QString> &blockedSenders() const { return m_blockedSenders; }
    const PrivacyPreferences &privacyPreferences() const { return m_privacyPreferences; }
    bool blockRemoteImages() const { return m_privacyPreferences.blockRemoteImages; }
    bool blockTrackingPixels() const { return m_privacyPreferences.blockTrackingPixels; }
    const SwipePreferences &swipePreferences() const { return m_swipePreferences; }
    // Notification history, newest first, at most 200.
    const QList<StoredMailNotification> &mailNotifications() const { return m_mailNotifications; }
    // The key of the current view ("unified::inbox", "virtual::unread", a mailbox key, ...).
    QString viewKey() const;
    // The remembered list offset of a view key (0 when none).
    double savedOffset(const QString &viewKey) const { return m_scrollOffsetByView.value(viewKey, 0.0); }
    int loadGeneration() const { return m_loadGeneration; }
    // Next page number and has-more flag of a mailbox key (address::path, lower case).
    int nextPage(const QString &mailboxKey) const { return m_nextPageByMailbox.value(mailboxKey, 2); }
    bool mailboxHasMore(const QString &mailboxKey) const
    {
        return m_hasMoreByMailbox.value(mailboxKey, false);
    }
    // The current time by the controller's clock.
    QDateTime now() const;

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
    // All accounts, or only the one with this address.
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
    // The settings screen changed the account list.
    QCoro::Task<void> reloadAccountsAfterSettings();
    // The settings screen closed: swipe and privacy preferences, pinned keys and notifications again.
    QCoro::Task<void> reloadPreferences();
    // Signs out of every account (the confirmation is the screen's), clears the cache, emits loggedOut.
    QCoro::Task<void> logoutAll();

    // ---- used by message actions and the background scheduler ------------------------------------------

    // One account's background refresh: blocked senders to Junk, seen overrides, stored lists, counts.
    QCoro::Task<void> applyBackgroundSyncResult(BackgroundSyncResult result);
    // Drops snoozes whose wake time has come (the snooze timer's tick).
    QCoro::Task<void> releaseExpiredSnoozes();
    // Puts a changed message into the visible list, the loaded inbox and (same key) the open item.
    void replaceVisibleMessage(const UnifiedMailItem &item, const MailMessageItem &message);
    // Takes an item out of the list, the loaded inbox and the cache.
    void removeVisibleItem(const UnifiedMailItem &item);
    // Remembers a local read/unread change for 120 s and writes it to the cache.
    void rememberSeen(const QString &address, const QString &folderPath, const MailMessageItem &message,
                      bool seen);
    // Changes an account's unread count by delta (never below 0).
    void adjustAccountUnread(const QString &address, int delta);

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
    // A short message for the bottom of the screen.
    void snack(const QString &text);
    // Every account was signed out: the root returns to sign-in.
    void loggedOut();
    // The list should jump to this offset (clamped by the view to its extent).
    void scrollTo(double offset);
    // An account's inbox is being opened (from the sidebar, after adding the account, by message key or on
    // refresh): its sidebar tile becomes the only expanded one.
    void accountInboxOpened(const QString &address);

private:
    struct LoadTicket {
        int generation = 0;
        QString previousViewKey;
    };
    struct PageResult {
        QList<MailMessageItem> messages;
    };

    // views
    LoadTicket _beginViewSwitch();
    bool _isCurrent(int generation) const { return !m_disposed && generation == m_loadGeneration; }
    void _setView(MailboxView view, const LoadTicket &ticket);
    void _setVisibleAccountMessages(const StoredAccount &account, QList<MailMessageItem> messages,
                                    const QString &folderPath);
    void _storeMailbox(const StoredAccount &account, const QList<MailFolderItem> &folders,
                       QList<MailMessageItem> messages);
    QList<UnifiedMailItem> _mergedInboxItems() const;
    QList<UnifiedMailItem> _inboxItems(const StoredAccount &account,
                                       const QList<MailMessageItem> &messages) const;
    QString _inboxPathOf(const QString &address) const;
    // Tells the screen about new visible items and brings the list back to the offset stored under that key.
    void _publishVisibleItems(const QString &scrollKey);
    void _scrollToTop();
    // The Pinned and Snoozed views: local only, shown at once; `items` is read after the view switched.
    void _showLocalView(MailboxView view, const std::function<QList<UnifiedMailItem>()> &items);
    QCoro::Task<void> _openAccountInbox(StoredAccount account);
    QCoro::Task<void> _openFolder(StoredAccount account, MailFolderItem folder);
    QCoro::Task<void> _showUnreadMessages(std::optional<StoredAccount> only);
    QCoro::Task<void> _showVirtualServerView(MailboxView view, std::optional<StoredAccount> only);
    QCoro::Task<PageResult> _fetchPage(StoredAccount account, MailFolderItem folder);
    QCoro::Task<void> _refreshBody();
    std::optional<StoredAccount> _accountFor(const QString &address) const;
    std::optional<MailFolderItem> _folderFor(const QString &address, const QString &path) const;
    MailRepository *_repository() const;
    SqliteMailLocalStore *_localStore() const;
    void _refreshAccountUnreadFromFolders(const QString &address, const QList<MailFolderItem> &folders);
    QList<MailMessageItem> _applySeenOverrides(const QString &address, QList<MailMessageItem> messages);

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
    QList<MailMessageItem> _withoutBlockedSenders(const StoredAccount &account, const MailFolderItem &inbox,
                                                  const QList<MailMessageItem> &messages);
    void _forgetRemovedAccounts(const QList<StoredAccount> &accounts);
    void _updateAppBadge();
    // Later work, kept in the start and stop order as seams.
    void _configureSignatureSync();   // signature sync: not built yet
    void _initializeNotifications();  // notification manager and its tap callback: not built yet
    void _startPushCoordinator();     // server push: not built yet
    void _startScheduledSendEngine(); // scheduled send: not built yet
    void _showSystemNotifications(const QList<StoredMailNotification> &notifications); // display: not built
    void _dismissNotificationsFor(const QStringList &keys); // desktop notifications: not built yet

    // per-account steps of the views, run in parallel
    struct AccountAnswer {
        QList<UnifiedMailItem> items;
        std::optional<QString> error; // address + ": " + the error's text
    };
    struct GatheredAnswers {
        QList<UnifiedMailItem> items; // in account order
        QStringList errors;
    };
    // Awaits every per-account load (they run side by side) and gathers their answers. Touches no member,
    // so it may finish after the controller is gone; callers check their alive flag afterwards.
    static QCoro::Task<GatheredAnswers> _gatherAnswers(std::vector<QCoro::Task<AccountAnswer>> loads);
    QCoro::Task<AccountAnswer> _networkInbox(StoredAccount account, int generation);
    // An account's first load: through the cache-first repository when there is one, else the IMAP service.
    QCoro::Task<MailboxLoadResult> _loadInitialMailbox(StoredAccount account);
    // The account's cached first page, stored like a network answer whatever it holds (All Inboxes).
    QCoro::Task<AccountAnswer> _cachedInbox(StoredAccount account);
    // The account's cached first page without storing it; none when there is no cache or it failed.
    QCoro::Task<std::optional<MailboxLoadResult>> _readCachedInbox(StoredAccount account);
    AccountAnswer _storeCachedInbox(const StoredAccount &account, const MailboxLoadResult &cached);
    QCoro::Task<AccountAnswer> _virtualAnswer(MailboxView view, StoredAccount account,
                                              QList<UnifiedMailItem> localAnswer);
    QCoro::Task<AccountAnswer> _olderInboxPage(StoredAccount account, MailFolderItem inbox);
    QList<UnifiedMailItem> _localVirtualAnswer(MailboxView view, const StoredAccount &account) const;
    QList<UnifiedMailItem> _allInboxItems() const;
    bool _anyInboxHasMore() const;
    void _dropAccountData(const QString &address);

    // background work nobody awaits; failures are logged
    QCoro::Task<void> _requestImmediateSync();
    QCoro::Task<void> _moveToJunk(StoredAccount account, MailFolderItem inbox, MailMessageItem message);
    QCoro::Task<void> _saveNotifications(QList<StoredMailNotification> notifications);
    QCoro::Task<void> _clearAccountCache(QString address);
    QCoro::Task<void> _keepOnlyAccounts(QStringList addresses);
    QCoro::Task<void> _writeSeenToCache(QString address, QString folderPath, qint64 uid, bool seen);
    QCoro::Task<void> _deleteFromCache(QString address, QString folderPath, qint64 uid);

    QCoro::Task<AccountAnswer> _searchAccount(StoredAccount account, QString text);
    std::optional<MailMessageItem> _loadedInboxMessage(const QString &address, qint64 uid) const;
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
    QHash<QString, QList<MailFolderItem>> m_foldersByAccount;        // by lower-case address
    QHash<QString, QList<MailMessageItem>> m_inboxMessagesByAccount; // by lower-case address
    QHash<QString, int> m_unreadByAccount;                           // by lower-case address
    QList<UnifiedMailItem> m_visibleItems;
    std::optional<StoredAccount> m_selectedAccount;
    std::optional<MailFolderItem> m_selectedFolder;
    std::optional<UnifiedMailItem> m_openItem;
    std::optional<QString> m_openingKey;
    MailboxView m_view = MailboxView::allInboxes;
    std::optional<QString> m_unreadViewAccount;
    bool m_loading = true;
    bool m_loadingOlder = false;
    bool m_hasMore = true;
    std::optional<QString> m_errorText;
    int m_loadGeneration = 0;
    QHash<QString, int> m_nextPageByMailbox;
    QHash<QString, bool> m_hasMoreByMailbox;
    QHash<QString, double> m_scrollOffsetByView;
    double m_currentOffset = 0;
    // Set by a view switch until the new rows are published: the offset the list then goes to.
    std::optional<double> m_restoreOffset;
    QSet<QString> m_olderLoadsInFlight;
    bool m_refreshing = false;
    SeenOverrides m_seenOverrides;
    QSet<QString> m_pinnedKeys;
    QMap<QString, QDateTime> m_snoozedUntil;
    QSet<QString> m_blockedSenders;
    SwipePreferences m_swipePreferences;
    PrivacyPreferences m_privacyPreferences;
    QList<StoredMailNotification> m_mailNotifications;
    QHash<QString, QSet<QString>> m_notificationBaseline;
    bool m_baselineSeeded = false;
};
