/*
 * Builds the mail home screen's state on top of a MailboxController. start runs once an app is set
 * and creates the controller for the app's mail session. It wires the controller's signals to
 * rebuilding the rows and emitting changed, then launches _initialize. The getters read through
 * the controller and give neutral values (false, zero, empty, all inboxes) while there is none.
 * The reading pane model lives as long as the view model and forwards its snacks and action
 * requests. When the session ends or the view model is destroyed, releaseController drops the
 * pane's item, the message actions and the controller.
 */
#include "features/mailbox/mail_home_view_model.h"

#include "features/reading/reading_pane_model.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/api_client.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mail/protocol/text/safe_text.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mailbox/compose/scheduled_send_engine.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_failure_text.h"
#include "mailbox/notifications/platform_notification_service.h"
#include "mailbox/presentation/account_color.h"
#include "mailbox/presentation/folder_icon.h"
#include "mailbox/presentation/home_layout.h"
#include "mailbox/presentation/list_keys.h"
#include "mailbox/presentation/page_title.h"
#include "mailbox/presentation/swipe_rules.h"
#include "mailbox/presentation/unread_dot_gesture.h"
#include "mailbox/reading/list_unsubscriber.h"
#include "mailbox/session/mail_session.h"

#include <QColor>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {

QString viewName(MailboxView view)
{
    switch (view) {
    case MailboxView::allInboxes:
        return QStringLiteral("allInboxes");
    case MailboxView::accountInbox:
        return QStringLiteral("accountInbox");
    case MailboxView::folder:
        return QStringLiteral("folder");
    case MailboxView::unread:
        return QStringLiteral("unread");
    case MailboxView::flagged:
        return QStringLiteral("flagged");
    case MailboxView::pinned:
        return QStringLiteral("pinned");
    case MailboxView::snoozed:
        return QStringLiteral("snoozed");
    }
    // This is reached only for a value outside the enum's cases.
    return QStringLiteral("allInboxes");
}

bool sameAddress(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isInboxFolder(const MailFolderItem &folder)
{
    // A folder counts as the inbox by its own flag or by the path "inbox" in any case, such as
    // "INBOX".
    return folder.isInbox() || folder.path().compare(QLatin1String("inbox"), Qt::CaseInsensitive) == 0;
}

} // namespace

MailHomeViewModel::MailHomeViewModel(QObject *parent)
    : QObject(parent), m_readingPane(std::make_unique<ReadingPaneModel>()),
      m_sidebarWidth(HomeLayoutRules::initialSidebarWidth), m_listWidth(HomeLayoutRules::initialListWidth)
{
    connect(m_readingPane.get(), &ReadingPaneModel::snack, this, &MailHomeViewModel::snack);
    connect(m_readingPane.get(), &ReadingPaneModel::actionRequested, this, &MailHomeViewModel::messageAction);
}

MailHomeViewModel::~MailHomeViewModel()
{
    *m_alive = false;
    // Releasing here disposes the controller and stops notifications, rather than leaving them to
    // member destruction order.
    releaseController();
}

void MailHomeViewModel::releaseController()
{
    // The reading pane lets go of the item before the controller goes.
    m_readingPane->setItem(std::nullopt);
    // Message actions are released even when there is no controller.
    _releaseMessageActions();
    if (!m_controller)
        return;
    // Disconnecting first keeps signals raised during dispose from reaching handlers that rebuild
    // from a controller that is going.
    m_controller->disconnect(this);
    m_controller->dispose();
    // The notifications object is stopped but kept; start reuses it instead of creating another.
    if (m_notifications)
        m_notifications->stop();
    // Its work still under way finds it gone when it resumes; the session it worked on stays.
    m_controller.reset();
}

void MailHomeViewModel::sessionEnding()
{
    // A compose screen goes with the session whose services it uses.
    if (ComposeViewModel *compose = m_compose) {
        // The pointer is cleared and composeChanged emitted before deleteLater, so the screen lets
        // go of the compose object before it is deleted.
        m_compose = nullptr;
        m_composeSource.reset();
        emit composeChanged();
        compose->deleteLater();
    }
    releaseController();
    // With m_session null, scheduledIssues reads 0 and the compose hooks see no session.
    m_session = nullptr;
    m_initializing = false;
    rebuildRows();
    emit changed();
    // If the controller's loggedOut signal already told the app, it is not told again here.
    if (!m_loggedOut && m_app) {
        m_loggedOut = true;
        m_app->onLogout();
    }
}

void MailHomeViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    // A controller is created only once; an app set while one exists does not restart.
    if (m_app && !m_controller)
        start();
}

void MailHomeViewModel::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    if (m_controller)
        m_controller->setAppWindow(window);
    emit windowChanged();
}

void MailHomeViewModel::start()
{
    ApiClient *api = m_app->apiClient();
    MailSession *mail = m_app->mailSession();
    // Without an API client or a live session nothing starts, and every getter keeps its neutral
    // value.
    if (!api || !mail || mail->isEnding())
        return;
    const AppConfig &config = api->config();
    m_session = mail;
    connect(mail, &MailSession::ending, this, &MailHomeViewModel::sessionEnding);
    m_controller = std::make_unique<MailboxController>(m_app->sessionStore(), *mail, api);
    m_controller->setAppWindow(m_window);
    _startMessageActions();
    if (SignatureSync *signatures = m_app->signatureSync()) {
        // Hooks are created once and reused across starts. The compose hooks read m_session each
        // time they run, so after sessionEnding they see none.
        if (!m_signatureHooks)
            m_signatureHooks = std::make_unique<SignatureSyncHooks>(*signatures);
        m_controller->setSignatureHooks(m_signatureHooks.get());
    }
    if (!m_composeHooks)
        m_composeHooks = std::make_unique<ScheduledSendHooks>([this] { return m_session.data(); });
    m_controller->setComposeHooks(m_composeHooks.get());
    if (!m_notifications) {
        DesktopMailNotifications::Parts parts;
        parts.service = makePlatformNotificationService();
        parts.apiBaseUrl = api->baseUrl();
        m_notifications = std::make_unique<DesktopMailNotifications>(m_app->sessionStore(), std::move(parts));
    }
    m_controller->setNotificationSink(m_notifications.get());
    // UniqueConnection keeps a restart from connecting the same scheduled-send signal twice.
    if (ScheduledSendEngine *scheduled = mail->scheduledSend())
        connect(scheduled, &ScheduledSendEngine::passFinished, this,
                &MailHomeViewModel::scheduledIssuesChanged, Qt::UniqueConnection);
    MailboxController *controller = m_controller.get();
    const auto update = [this] {
        rebuildRows();
        emit changed();
    };
    connect(controller, &MailboxController::stateChanged, this, [this, update] {
        onOpenItemChanged();
        update();
    });
    connect(controller, &MailboxController::visibleItemsChanged, this, [this, update] {
        // Ticks of rows that left the list go with them.
        QSet<QString> shown;
        for (const UnifiedMailItem &item : m_controller->displayItems())
            shown.insert(item.uniqueKey());
        m_checkedKeys.intersect(shown);
        update();
    });
    connect(controller, &MailboxController::openItemChanged, this, [this, update] {
        onOpenItemChanged();
        update();
    });
    connect(controller, &MailboxController::countsChanged, this, update);
    connect(controller, &MailboxController::accountsChanged, this, update);
    connect(controller, &MailboxController::foldersChanged, this, update);
    connect(controller, &MailboxController::preferencesChanged, this, [this, update] {
        // The pane gets the new privacy settings before the rows are rebuilt.
        m_readingPane->setPrivacy(m_controller->privacyPreferences());
        update();
    });
    connect(controller, &MailboxController::notice, this,
            [this](const MailboxNotice &notice) { emit snack(MailboxFailureText::of(notice)); });
    connect(controller, &MailboxController::scrollTo, this, &MailHomeViewModel::scrollTo);
    connect(controller, &MailboxController::accountInboxOpened, this, [this](const QString &address) {
        // Opening one account's inbox leaves only that account expanded. The key is trimmed and
        // lowercased, the same form accounts() looks up.
        m_expandedAccounts = {address.trimmed().toLower()};
        emit changed();
    });
    connect(controller, &MailboxController::loggedOut, this, [this] {
        // This flag stops sessionEnding from telling the app a second time.
        m_loggedOut = true;
        if (m_app)
            m_app->onLogout();
    });
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // The controller counts as in the foreground only while the application state is
            // active.
            if (m_controller)
                m_controller->setForeground(state == Qt::ApplicationActive);
        });
    }

    m_readingPane->setAvatarBaseUrl(api->baseUrl());
    m_readingPane->setDataDir(config.dataDir);
    m_readingPane->setPrivacy(controller->privacyPreferences());
    m_expandedAccounts.clear();
    // Setting the flag before the coroutine starts makes busy true from the first changed signal.
    m_initializing = true;
    emit changed();
    UncaughtErrors::runDetached(_initialize());
}

QCoro::Task<void> MailHomeViewModel::_initialize()
{
    auto alive = m_alive;
    // The raw pointer is taken before the await, because m_controller may be reset while it is
    // suspended.
    MailboxController *controller = m_controller.get();
    try {
        co_await controller->initialize();
    } catch (...) {
        if (*alive) {
            m_initializing = false;
            emit changed();
        }
        // The flag is cleared only when still alive, and the error is rethrown for runDetached to
        // handle.
        throw;
    }
    if (!*alive)
        co_return;
    m_initializing = false;
    emit changed();
    // Deletes a previous run queued and never finished (the folders are known now).
    if (m_actions)
        co_await m_actions->finishQueuedDeletes();
}

bool MailHomeViewModel::busy() const
{
    if (!m_controller)
        return false;
    const BackgroundSyncScheduler *sync = m_controller->backgroundSync();
    // busy is true while any part works: initialising, loading, loading older mail, refreshing,
    // opening in the pane, or a running background sync.
    return m_initializing || m_controller->loading() || m_controller->loadingOlder() ||
           m_controller->refreshing() || m_readingPane->opening() || (sync && sync->isRunning());
}

// ---- state ---------------------------------------------------------------------------------------------

QString MailHomeViewModel::view() const
{
    return m_controller ? viewName(m_controller->view()) : QStringLiteral("allInboxes");
}

QString MailHomeViewModel::unreadViewAccount() const
{
    return m_controller ? m_controller->unreadViewAccount().value_or(QString()) : QString();
}

QString MailHomeViewModel::pageTitle() const
{
    PageTitleState state;
    if (m_controller) {
        const MailboxView view = m_controller->view();
        state.unifiedView = view == MailboxView::allInboxes;
        state.unreadView = view == MailboxView::unread;
        state.flaggedView = view == MailboxView::flagged;
        state.pinnedView = view == MailboxView::pinned;
        state.snoozedView = view == MailboxView::snoozed;
        state.unreadViewAccount = m_controller->unreadViewAccount();
        // A selected account supplies its address and its folders, from which the title can be
        // built.
        if (m_controller->selectedAccount()) {
            state.selectedAccount = m_controller->selectedAccount()->email;
            state.accountFolders = m_controller->foldersByAccount(m_controller->selectedAccount()->email);
        }
        state.selectedFolder = m_controller->selectedFolder();
    }
    return state.title();
}

bool MailHomeViewModel::loading() const
{
    return m_controller && m_controller->loading();
}

bool MailHomeViewModel::loadingOlder() const
{
    return m_controller && m_controller->loadingOlder();
}

bool MailHomeViewModel::hasMore() const
{
    return m_controller && m_controller->hasMore();
}

QString MailHomeViewModel::errorText() const
{
    if (!m_controller || !m_controller->failure())
        return {};
    return MailboxFailureText::of(*m_controller->failure());
}

bool MailHomeViewModel::hasOpenItem() const
{
    return m_controller && m_controller->openItem().has_value();
}

int MailHomeViewModel::totalUnread() const
{
    return m_controller ? m_controller->totalUnread() : 0;
}

int MailHomeViewModel::pinnedCount() const
{
    return m_controller ? static_cast<int>(m_controller->pinnedKeys().size()) : 0;
}

int MailHomeViewModel::snoozedCount() const
{
    return m_controller ? static_cast<int>(m_controller->snoozedUntil().size()) : 0;
}

int MailHomeViewModel::scheduledIssues() const
{
    const ScheduledSendEngine *scheduled = m_session ? m_session->scheduledSend() : nullptr;
    return scheduled ? scheduled->issueCount() : 0;
}

QVariantList MailHomeViewModel::accounts() const
{
    QVariantList list;
    if (!m_controller)
        return list;
    const MailboxView view = m_controller->view();
    const std::optional<StoredAccount> &selected = m_controller->selectedAccount();
    const std::optional<MailFolderItem> &selectedFolder = m_controller->selectedFolder();
    for (const StoredAccount &account : m_controller->accounts()) {
        const bool isSelected = selected && sameAddress(selected->email, account.email);
        const QList<MailFolderItem> folders = m_controller->foldersByAccount(account.email);
        // labelsFor maps each path to a label; when a path has no label, the folder's own name is
        // shown.
        const QMap<QString, QString> labels = MailFolderItem::labelsFor(folders);
        QVariantList folderRows;
        for (const MailFolderItem &folder : folders) {
            const QString label = labels.value(folder.path());
            folderRows.append(QVariantMap{
                {QStringLiteral("path"), folder.path()},
                {QStringLiteral("label"), label.isEmpty() ? folder.name() : label},
                {QStringLiteral("icon"), folderIconName(FolderIconRules::_folderIcon(folder))},
                {QStringLiteral("unseen"), folder.mailbox().messagesUnseen},
                {QStringLiteral("selectable"), !folder.isNoSelect()},
                {QStringLiteral("isInbox"), isInboxFolder(folder)},
                {QStringLiteral("selected"), view == MailboxView::folder && isSelected && selectedFolder &&
                                                 selectedFolder->path() == folder.path()},
            });
        }
        const std::optional<QString> &unreadAccount = m_controller->unreadViewAccount();
        list.append(QVariantMap{
            {QStringLiteral("email"), account.email},
            {QStringLiteral("initial"), SafeText::initial(account.email)},
            {QStringLiteral("color"), QColor::fromRgba(AccountColor::_avatarColor(account.email)).name()},
            {QStringLiteral("unread"), m_controller->accountUnread(account.email)},
            {QStringLiteral("expanded"), m_expandedAccounts.contains(account.email.trimmed().toLower())},
            {QStringLiteral("selected"), view == MailboxView::accountInbox && isSelected && !selectedFolder},
            {QStringLiteral("unreadSelected"),
             view == MailboxView::unread && unreadAccount && sameAddress(*unreadAccount, account.email)},
            {QStringLiteral("folders"), folderRows},
        });
    }
    return list;
}

bool MailHomeViewModel::allChecked() const
{
    // An empty list never counts as all checked, so the select-all box does not start ticked.
    if (m_rows.count() == 0)
        return false;
    for (const MailRow &row : m_rows.rows()) {
        if (!m_checkedKeys.contains(row.key))
            return false;
    }
    return true;
}

QString MailHomeViewModel::swipeDirections() const
{
    // Without a controller the directions come from default swipe preferences.
    const SwipePreferences preferences = m_controller ? m_controller->swipePreferences() : SwipePreferences{};
    return swipeDirectionsName(SwipeRules::directions(preferences));
}

QString MailHomeViewModel::avatarBaseUrl() const
{
    return m_readingPane->avatarBaseUrl();
}

void MailHomeViewModel::setAlbanian(bool albanian)
{
    if (m_albanian == albanian)
        return;
    m_albanian = albanian;
    // The controller is told before the rows are rebuilt, so rebuilt rows carry texts in the new
    // language.
    if (m_controller)
        m_controller->languageChanged();
    rebuildRows();
    emit changed();
}
