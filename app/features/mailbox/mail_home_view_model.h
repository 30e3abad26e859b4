#pragma once

#include "features/compose/compose_view_model.h"
#include "features/mailbox/mail_row_list_model.h"
#include "features/reading/reading_pane_model.h"
#include "features/search/search_sources.h"
#include "features/shell/vontari_mail_app.h"
#include "mailbox/actions/message_action_notice.h"
#include "mailbox/actions/message_actions.h"
#include "mailbox/compose/scheduled_send_hooks.h"
#include "mailbox/notifications/desktop_mail_notifications.h"
#include "mailbox/session/mail_session.h"
#include "mailbox/signatures/signature_sync_hooks.h"
#include "mailbox/unified_mail_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MailboxController;

// The mailbox screen's view model: adapts MailboxController to QML (rows, sidebar, title, flags) and keeps
// the screen's own presentation state (pane widths, expanded account tiles, ticked rows). It is handed the
// user's mail session by the root screen and owns, for as long as the screen exists, the controller over
// it and the reading pane's model. When the session ends (sign-out of all) the controller goes at once.
// Its start and state are in mail_home_view_model.cpp, rows, layout, sidebar and list gestures in
// mail_home_view_model_list.cpp, actions and the screens it opens in mail_home_view_model_actions.cpp, the
// address book's part in mail_home_view_model_contacts.cpp, the compose screens in
// mail_home_view_model_compose.cpp, what the settings screens report in mail_home_view_model_settings.cpp.
class MailHomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The root screen: gives the mail session, the API client, the session store, the settings and onLogout.
    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    // The screen's window: a message opened from a notification brings it to the front.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(MailRowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(ReadingPaneModel *readingPane READ readingPane CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    // Work is under way: start-up, a view load, an older page, a message opening, a refresh or a sync.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString unreadViewAccount READ unreadViewAccount NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasOpenItem READ hasOpenItem NOTIFY changed)
    Q_PROPERTY(int displayCount READ displayCount NOTIFY changed)
    // The row of the open message, -1 when none is open or it is not in the list.
    Q_PROPERTY(int openIndex READ openIndex NOTIFY changed)
    Q_PROPERTY(int totalUnread READ totalUnread NOTIFY changed)
    Q_PROPERTY(int pinnedCount READ pinnedCount NOTIFY changed)
    Q_PROPERTY(int snoozedCount READ snoozedCount NOTIFY changed)
    // Scheduled emails that need the user or keep failing (after the last send pass).
    Q_PROPERTY(int scheduledIssues READ scheduledIssues NOTIFY scheduledIssuesChanged)
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY changed)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY changed)
    Q_PROPERTY(bool allChecked READ allChecked NOTIFY changed)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY changed)
    Q_PROPERTY(double listWidth READ listWidth NOTIFY changed)
    Q_PROPERTY(QString swipeDirections READ swipeDirections NOTIFY changed)
    Q_PROPERTY(QString avatarBaseUrl READ avatarBaseUrl NOTIFY changed)
    // Set by the screen from AppTranslation.albanian: texts built here are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY changed)
    // The compose screen shown over the mailbox; null while none is.
    Q_PROPERTY(ComposeViewModel *compose READ compose NOTIFY composeChanged)

public:
    explicit MailHomeViewModel(QObject *parent = nullptr);
    ~MailHomeViewModel() override;

    VontariMailApp *app() const { return m_app; }
    // Creates the controller over the app's mail session, API client and session store and starts it.
    // Without a mail session or an API client (settings from elsewhere) the screen stays empty.
    void setApp(VontariMailApp *app);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);

    MailRowListModel *rows() { return &m_rows; }
    ReadingPaneModel *readingPane() const { return m_readingPane.get(); }
    MailboxController *controller() const { return m_controller.get(); }
    bool ready() const { return m_controller != nullptr; }
    bool busy() const;
    QString view() const;
    QString unreadViewAccount() const;
    QString pageTitle() const;
    bool loading() const;
    bool loadingOlder() const;
    bool hasMore() const;
    QString errorText() const;
    bool hasOpenItem() const;
    int displayCount() const { return m_rows.count(); }
    int totalUnread() const;
    int pinnedCount() const;
    int snoozedCount() const;
    int scheduledIssues() const;
    QVariantList accounts() const;
    int checkedCount() const { return static_cast<int>(m_checkedKeys.size()); }
    bool allChecked() const;
    double sidebarWidth() const { return m_sidebarWidth; }
    double listWidth() const { return m_listWidth; }
    int openIndex() const;
    QString swipeDirections() const;
    QString avatarBaseUrl() const;
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);
    ComposeViewModel *compose() const { return m_compose; }

    // ---- layout ----------------------------------------------------------------------------------------
    Q_INVOKABLE QString layoutFor(double width) const;
    // Clamps both stored pane widths to the bounds of this window width (every rebuild of the wide layout).
    Q_INVOKABLE void fitPanes(double windowWidth);
    Q_INVOKABLE void resizeSidebar(double delta, double windowWidth);
    Q_INVOKABLE void resizeList(double delta, double windowWidth);

    // ---- sidebar ---------------------------------------------------------------------------------------
    Q_INVOKABLE void openAllInboxes();
    Q_INVOKABLE void openAccountInbox(const QString &address);
    // The chevron: expands this tile and collapses every other one, or collapses it.
    Q_INVOKABLE void toggleAccountExpanded(const QString &address);
    Q_INVOKABLE void openFolder(const QString &address, const QString &path);
    // Empty address: all accounts.
    Q_INVOKABLE void showUnread(const QString &address = QString());
    Q_INVOKABLE void showFlagged();
    Q_INVOKABLE void showPinned();
    Q_INVOKABLE void showSnoozed();

    // ---- list ------------------------------------------------------------------------------------------
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void handleScroll(double offset, double remainingExtent);
    // Tap: toggles the tick in selection mode, else opens the message.
    Q_INVOKABLE void tapRow(int index);
    Q_INVOKABLE void toggleChecked(int index);
    Q_INVOKABLE void clearSelection();
    // "Select all", or "Select none" when every displayed row is ticked.
    Q_INVOKABLE void selectAllOrNone();
    Q_INVOKABLE void closeMessage();
    // Keyboard: opens the row at index (Enter), or the row a step from the row `from` (Up/Down, k/j; the
    // first row when `from` is -1); answers the row now open, -1 when nothing moved.
    Q_INVOKABLE int openRow(int index);
    Q_INVOKABLE int openAdjacent(int from, int step);
    // What a swipe would run now: {action, label, tone}.
    Q_INVOKABLE QVariantMap swipePreview(int index, bool leftToRight, double progress) const;
    Q_INVOKABLE void runSwipe(int index, bool leftToRight, bool longSwipe);
    // The unread marker was released: whether it toggles, from the gesture rules.
    Q_INVOKABLE bool unreadDotReleased(int index, double largestDistance, double shift);
    Q_INVOKABLE double unreadDotShift(double dx, bool unread) const;

    // ---- actions of later versions and account-level actions --------------------------------------------
    // A message action of the selection toolbar, the reading pane or a shortcut (archive, delete, ...).
    Q_INVOKABLE void messageAction(const QString &name);
    // Reply, forward, delete and archive shortcuts: nothing while no message is open.
    Q_INVOKABLE void openMessageAction(const QString &name);
    // Shows the search screen over the mailbox (searchRequested; mail_home_view_model_search.cpp).
    Q_INVOKABLE void openSearch();
    // What the search screen searches and how it opens the chosen message.
    SearchSources searchSources();
    // A new message (compose), from the account the list shows.
    Q_INVOKABLE void openCompose();
    // Shows the settings screens over the mailbox (settingsRequested).
    Q_INVOKABLE void openSettings();
    // A settings screen changed something the mailbox reads (mail_home_view_model_settings.cpp):
    // "preferences" (swipe, privacy, notifications), "accounts" (an account removed or added, blocked
    // senders) or "sync" (the synchronisation preferences).
    Q_INVOKABLE void settingsChanged(const QString &what);
    // Shows the contacts screen over the mailbox (contactsRequested).
    Q_INVOKABLE void openContacts();
    // Shows the scheduled emails over the mailbox (scheduledRequested).
    Q_INVOKABLE void openScheduled();
    // Opens a scheduled message in the compose screen, held from sending while it is open; a message sent
    // or cancelled meanwhile, or being sent now, is not opened (the snack bar says why).
    Q_INVOKABLE void editScheduled(const QString &id);
    // The add-account dialog reported success.
    Q_INVOKABLE void accountsAdded();
    // After the confirmation dialog: signs every account out and returns to sign-in.
    Q_INVOKABLE void logoutAll();

    // The text of controls whose work comes in a later version.
    static QString laterVersionText();

    // ---- message actions (mail_home_view_model_message_actions.cpp) -------------------------------------
    // The row's context menu: its entries as {name, label, divider} in order.
    Q_INVOKABLE QVariantList contextMenuEntries(int index) const;
    Q_INVOKABLE void contextAction(int index, const QString &name);
    // The row's secondary click: contextMenuRequested with the row's entries.
    Q_INVOKABLE void openContextMenu(int index);
    Q_INVOKABLE void undoDelete(int batch);
    // The move dialog's choice (a folder path); an empty path is a dismissal.
    Q_INVOKABLE void chooseMoveTarget(const QString &path);
    // The snooze sheet's entries: {name, label, subtitle}; the choice of one ("later", "tomorrow", "week").
    Q_INVOKABLE QVariantList snoozeEntries() const;
    Q_INVOKABLE void chooseSnooze(const QString &entry);
    // The date and time pickers' choice (ISO date "yyyy-MM-dd").
    Q_INVOKABLE void chooseSnoozeDate(const QString &isoDate, int hour, int minute);
    Q_INVOKABLE void confirmBlock();
    MessageActions *messageActions() const { return m_actions.get(); }

signals:
    void appChanged();
    void windowChanged();
    void changed();
    // A short message for the bottom of the screen.
    void snack(const QString &text);
    // The list should jump to this offset (the view clamps it to its extent).
    void scrollTo(double offset);
    // Ctrl+K, "/" or a search button: the screen shows the search screen.
    void searchRequested();
    // The sidebar's Contacts: the screen shows the address book.
    void contactsRequested();
    // The sidebar's Scheduled: the screen shows the scheduled emails.
    void scheduledRequested();
    // "Settings": the screen shows the settings over the mailbox.
    void settingsRequested();
    void scheduledIssuesChanged();
    // A compose screen opened or closed.
    void composeChanged();
    // A delete with its undo: the words, the UNDO button's text and the batch to give undoDelete.
    void deleteUndoOffered(const QString &text, const QString &undoText, int batch);
    // The move dialog: its title and the folders as {path, label}.
    void moveDialogRequested(const QString &title, const QVariantList &folders);
    // The snooze sheet, then its pickers (first and last choosable date, ISO).
    void snoozeRequested(const QVariantList &entries, const QString &firstDate, const QString &lastDate);
    // The confirmation of a block.
    void blockRequested(const QString &title, const QString &text, const QString &cancel,
                        const QString &block);
    void contextMenuRequested(int index, const QVariantList &entries);

private:
    void start();
    QCoro::Task<void> _initialize();
    // The session is ending: the controller goes now; the root returns to sign-in unless the controller
    // already asked for it.
    void sessionEnding();
    void releaseController();
    void rebuildRows();
    void onOpenItemChanged();
    std::optional<UnifiedMailItem> itemAt(int index) const;
    bool isOutgoing(const UnifiedMailItem &item) const;
    void later();
    // mail_home_view_model_message_actions.cpp
    void _startMessageActions();
    void _releaseMessageActions();
    void _showActionNotice(const MessageActionNotice &notice);
    // A named action of the toolbar, the pane or a shortcut; false when the name is not one of them.
    bool _runMessageAction(const QString &name);
    QList<UnifiedMailItem> _checkedItems() const;
    // One action on one item with its failure shown.
    QCoro::Task<void> _performAction(UnifiedMailItem item, SwipeAction action);
    QCoro::Task<void> _unsubscribeOpenItem();
    // The reading pane's address menu: adds the open message's sender to the address book
    // (mail_home_view_model_contacts.cpp).
    QCoro::Task<void> _saveSenderAsContact();
    // mail_home_view_model_compose.cpp: reply, replyAll, forward, newEmail (to the open message's sender)
    // and editDraft for the open message.
    void _composeFor(const QString &action);
    void _openComposeScreen(ComposeMode mode, std::optional<StoredAccount> from,
                            std::optional<MailMessageItem> source, const QString &initialTo,
                            std::optional<ServerDraft> serverDraft,
                            std::optional<ScheduledMessage> scheduled = std::nullopt);
    QCoro::Task<void> _editScheduled(QString id);
    void _composeFinished(ComposeViewModel::Outcome outcome, const QString &message);

    QPointer<VontariMailApp> m_app;
    QPointer<QWindow> m_window;
    MailRowListModel m_rows;
    std::unique_ptr<ReadingPaneModel> m_readingPane;
    QPointer<MailSession> m_session;
    // Joins the controller's signature seam; outlives the controller.
    std::unique_ptr<SignatureSyncHooks> m_signatureHooks;
    // Joins the controller's compose seam (the session's scheduled-send engine); outlives the controller.
    std::unique_ptr<ScheduledSendHooks> m_composeHooks;
    // Joins the controller's notification seam (desktop notifications, push, the tray's unread number);
    // lives as long as the screen, so a message is announced once per run.
    std::unique_ptr<DesktopMailNotifications> m_notifications;
    std::unique_ptr<MailboxController> m_controller;
    // Over the controller; goes before it (its waiting deletes are carried out then).
    std::unique_ptr<MessageActions> m_actions;
    // What the open dialogs act on.
    QList<UnifiedMailItem> m_moveItems;
    std::optional<UnifiedMailItem> m_snoozeItem;
    std::optional<UnifiedMailItem> m_blockItem;
    bool m_loggedOut = false;
    double m_sidebarWidth;
    double m_listWidth;
    QSet<QString> m_expandedAccounts; // lower-case addresses
    QSet<QString> m_checkedKeys;
    bool m_albanian = false;
    bool m_initializing = false;
    // The compose screen shown (a child of this object) and the message it answers or forwards.
    QPointer<ComposeViewModel> m_compose;
    std::optional<UnifiedMailItem> m_composeSource;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
