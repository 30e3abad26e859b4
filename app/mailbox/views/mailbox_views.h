#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/mailbox_notice.h"
#include "mailbox/mailbox_view.h"
#include "mailbox/unified_mail_item.h"
#include "mailbox/views/mailbox_list_failure.h"
#include "mailbox/views/view_request.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class AccountMailboxes;
class LocalMarks;
class MailboxAccountList;
class MailboxSource;

// The list of the mailbox screen: which view is shown, its items, the open message, the loading flags and
// the scroll offsets, and the loading of every view through one path. Opening a view (open) shows what is
// at hand first (loaded messages or the cache) and then asks the server, one account beside the other;
// older pages (loadOlder) ask each account for its next page; refresh opens the current view again. What
// differs between views is only where an account's messages come from and how the answers are arranged
// (the steps in mailbox_view_steps.cpp). Results of a view the user already left are dropped
// (loadGeneration). Lives on the UI thread.
class MailboxViews : public QObject {
    Q_OBJECT

public:
    // Older pages are requested when the list has at most this many pixels left below the viewport.
    static constexpr double olderPageThreshold = 960;

    // Every reference must outlive the views.
    MailboxViews(MailboxSource &source, MailboxAccountList &accounts, AccountMailboxes &mailboxes,
                 LocalMarks &marks, QObject *parent = nullptr);
    ~MailboxViews() override;

    // Later loads and scrolls do nothing. Idempotent.
    void dispose() { m_disposed = true; }
    bool isDisposed() const { return m_disposed; }

    // ---- loading -------------------------------------------------------------------------------------

    // Shows the view. All Inboxes without known accounts reads them first and, with none, fails with
    // noAccounts. noSelect folders are not opened.
    QCoro::Task<void> open(ViewRequest request);
    // Appends the next page of the current view (All Inboxes: of every inbox that has more).
    QCoro::Task<void> loadOlder();
    // Reads the accounts again and opens the current view again; ignored while a refresh runs.
    QCoro::Task<void> refresh();
    // The request that opens the current view again; absent when it needs an account that is not selected.
    std::optional<ViewRequest> currentRequest() const;
    // The list's scroll listener: remembers the offset and asks for older pages near the end.
    void handleScroll(double offset, double remainingExtent);

    // ---- state ---------------------------------------------------------------------------------------

    MailboxView view() const { return m_view; }
    const std::optional<StoredAccount> &selectedAccount() const { return m_selectedAccount; }
    const std::optional<MailFolderItem> &selectedFolder() const { return m_selectedFolder; }
    const std::optional<QString> &unreadViewAccount() const { return m_unreadViewAccount; }
    const QList<UnifiedMailItem> &visibleItems() const { return m_visibleItems; }
    const std::optional<UnifiedMailItem> &openItem() const { return m_openItem; }
    const std::optional<QString> &openingKey() const { return m_openingKey; }
    bool loading() const { return m_loading; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool hasMore() const { return m_hasMore; }
    bool refreshing() const { return m_refreshing; }
    // Why the list shows nothing but a failure; absent while it shows messages or is loading.
    const std::optional<MailboxListFailure> &failure() const { return m_failure; }
    // "unified::inbox", "virtual::unread", "virtual::unread::<address>", "virtual::starred",
    // "virtual::pinned", "virtual::snoozed", or the mailbox key of the selected account and folder.
    QString viewKey() const;
    double savedOffset(const QString &viewKey) const { return m_scrollOffsetByView.value(viewKey, 0.0); }
    int loadGeneration() const { return m_loadGeneration; }

    // ---- changes from outside the loads (reading pane, message actions, sync results, accounts) ------

    void selectAccount(std::optional<StoredAccount> account) { m_selectedAccount = std::move(account); }
    // When the selected account is not among these: the first of them (or none) is selected, the folder
    // and the open message cleared.
    void keepSelectionAmong(const QList<StoredAccount> &accounts);
    // The message in the reading pane and the key of the one being opened (progress bar).
    void setOpen(std::optional<UnifiedMailItem> item, std::optional<QString> openingKey);
    void setOpenItem(std::optional<UnifiedMailItem> item);
    // Ends the progress of this key's opening (nothing when another message is being opened).
    void clearOpeningKey(const QString &key);
    // Gives the item with this key another message, or takes it out of the list when dropFromView.
    void replaceItemMessage(const QString &key, const MailMessageItem &message, bool dropFromView);
    // Takes the item with this key out of the list (and the reading pane).
    void removeItem(const QString &key);
    // Puts these items at the top of the list, in their order, except those already in it.
    void restoreItems(const QList<UnifiedMailItem> &items);
    // The list is shown again as it is (local marks changed what it displays).
    void republish() { emit visibleItemsChanged(); }
    // An account's inbox was refreshed in the background: All Inboxes shows every loaded inbox again, the
    // account's own inbox view shows the new page (the open message takes its seen and flagged state);
    // other views stay.
    void inboxRefreshed(const StoredAccount &account, const QString &inboxPath,
                        const QList<MailMessageItem> &messages);

signals:
    // View, selection, loading, hasMore, refreshing or error changed.
    void stateChanged();
    void visibleItemsChanged();
    void openItemChanged();
    // The list should jump to this offset.
    void scrollTo(double offset);
    // An account's inbox is being opened: its sidebar tile becomes the only expanded one.
    void accountInboxOpened(const QString &address);
    // Something to tell the user at the bottom of the screen.
    void notice(const MailboxNotice &notice);
    // An account's folders and first inbox page were stored (from the cache or the server).
    void mailboxStored(const QString &address, const QList<MailFolderItem> &folders);

private:
    struct LoadTicket {
        int generation = 0;
        QString previousViewKey;
    };
    // One account's part of a load.
    struct Answer {
        QList<UnifiedMailItem> items;
        std::exception_ptr error; // the account's failure
        QString mailboxKey;       // the account's mailbox the items belong to (single-account views)
    };
    struct Gathered {
        QList<UnifiedMailItem> items;              // in account order
        QList<MailboxListFailure::Account> errors; // in account order
        QString mailboxKey;                        // of the last answer that named one
    };
    enum class Phase { local, remote, older };

    // ---- the one path (mailbox_views.cpp) ----
    LoadTicket _beginSwitch();
    bool _isCurrent(int generation) const { return !m_disposed && generation == m_loadGeneration; }
    bool _ensureAccounts();
    void _select(const ViewRequest &request, const LoadTicket &ticket);
    void _setView(MailboxView view, const LoadTicket &ticket);
    void _show(const ViewRequest &request, const QList<UnifiedMailItem> &items, const QString &scrollKey,
               bool stillLoading);
    void _finish(const ViewRequest &request, const Gathered &local, const Gathered &remote, bool shown);
    void _publish(const QString &scrollKey);
    void _scrollToTop();
    QCoro::Task<Gathered> _gather(Phase phase, ViewRequest request, QList<StoredAccount> accounts,
                                  QList<QList<UnifiedMailItem>> local, int generation);
    static QCoro::Task<Gathered> _collect(std::vector<QCoro::Task<Answer>> loads,
                                          QList<StoredAccount> accounts);

    // ---- what differs between views (mailbox_view_steps.cpp) ----
    // The accounts a load of the view asks, in order.
    QList<StoredAccount> _accountsFor(const ViewRequest &request, Phase phase) const;
    // Whether the view lists the messages at hand only (Pinned, Snoozed).
    static bool _isLocalOnly(MailboxView view);
    // Whether the view shows one account (its failure is one text) or several (one line per account).
    static bool _isSingleAccount(MailboxView view);
    // Whether showing the view goes back to its remembered offset (else to the top).
    static bool _restoresOffset(MailboxView view);
    QList<UnifiedMailItem> _arrange(const ViewRequest &request, const QList<UnifiedMailItem> &items) const;
    // Whether All Inboxes keeps what the cache showed when no server gave anything.
    static bool _keepsShownWhenServersGiveNothing(MailboxView view);
    // The mailbox key of a single-account view (folder, or the account's inbox); empty for the others.
    QString _mailboxKeyOf(const ViewRequest &request) const;
    // Where a load of the view keeps its scroll offset: the view key, or for a single account the mailbox
    // its answer came from.
    QString _scrollKeyOf(const ViewRequest &request, const QString &answerKey) const;
    bool _hasMoreFor(const ViewRequest &request, const QString &mailboxKey) const;
    // A single-account view that could not load and shows nothing: its failure, and the log line's start.
    static MailboxListFailure _failureOf(const ViewRequest &request);
    static QString _failureLogPrefix(const ViewRequest &request);
    QCoro::Task<Answer> _localStep(ViewRequest request, StoredAccount account, int generation);
    QCoro::Task<Answer> _remoteStep(ViewRequest request, StoredAccount account, QList<UnifiedMailItem> local,
                                    int generation);
    QCoro::Task<Answer> _olderStep(ViewRequest request, StoredAccount account);
    QCoro::Task<Answer> _cachedInbox(StoredAccount account, bool onlyWhileCurrent, int generation);
    QCoro::Task<Answer> _serverInbox(ViewRequest request, StoredAccount account, int generation);
    Answer _storeMailbox(const StoredAccount &account, const QList<MailFolderItem> &folders,
                         const MailFolderItem &inbox, const QList<MailMessageItem> &messages);

    MailboxSource &m_source;
    MailboxAccountList &m_accounts;
    AccountMailboxes &m_mailboxes;
    LocalMarks &m_marks;
    // Cleared on destruction; coroutines suspended in an await check it before touching the views.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_disposed = false;

    MailboxView m_view = MailboxView::allInboxes;
    std::optional<StoredAccount> m_selectedAccount;
    std::optional<MailFolderItem> m_selectedFolder;
    std::optional<QString> m_unreadViewAccount;
    QList<UnifiedMailItem> m_visibleItems;
    std::optional<UnifiedMailItem> m_openItem;
    std::optional<QString> m_openingKey;
    bool m_loading = true;
    bool m_loadingOlder = false;
    bool m_hasMore = true;
    bool m_refreshing = false;
    std::optional<MailboxListFailure> m_failure;
    int m_loadGeneration = 0;
    QHash<QString, double> m_scrollOffsetByView;
    double m_currentOffset = 0;
    // Set by a view switch until the new rows are published: the offset the list then goes to.
    std::optional<double> m_restoreOffset;
    QSet<QString> m_olderLoadsInFlight;
};
