// The mailbox screen's rows, pane layout, sidebar navigation and list gestures.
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
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_failure_text.h"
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

// ---- rows ----------------------------------------------------------------------------------------------

bool MailHomeViewModel::isOutgoing(const UnifiedMailItem &item) const
{
    // Finds the item's folder among its account's folders by path. The message counts as outgoing
    // when that folder is Sent or Drafts, and as not outgoing when no folder matches.
    for (const MailFolderItem &folder : m_controller->foldersByAccount(item.accountEmail())) {
        if (folder.path() == item.folderPath())
            return folder.isSent() || folder.isDrafts();
    }
    return false;
}

void MailHomeViewModel::rebuildRows()
{
    // Without a controller the list is emptied rather than left showing rows from a previous
    // state.
    if (!m_controller) {
        m_rows.setRows({});
        return;
    }
    // The context gathers the screen state that every row is judged against, so the lookups are
    // built once per rebuild rather than once per row.
    MailRow::Context context;
    context.now = m_controller->now();
    context.pinnedKeys = m_controller->pinnedKeys();
    // Every snoozed entry shows its mark until it is released, also one whose time has just passed.
    const QMap<QString, QDateTime> &snoozed = m_controller->snoozedUntil();
    for (auto it = snoozed.cbegin(); it != snoozed.cend(); ++it)
        context.snoozedKeys.insert(it.key());
    context.checkedKeys = m_checkedKeys;
    if (m_controller->openItem())
        context.openKey = m_controller->openItem()->uniqueKey();
    const MailboxView view = m_controller->view();
    // Only an account inbox and a single folder hide the account chip. Every other view can mix
    // accounts.
    context.virtualView = view != MailboxView::accountInbox && view != MailboxView::folder;
    QList<MailRow> rows;
    for (const UnifiedMailItem &item : m_controller->displayItems())
        rows.append(MailRow::from(item, isOutgoing(item), context));
    // setRows compares with the current rows by key and reports fine-grained model changes where
    // it can.
    m_rows.setRows(std::move(rows));
}

void MailHomeViewModel::onOpenItemChanged()
{
    const std::optional<UnifiedMailItem> &item = m_controller->openItem();
    // The item is set only when it differs, so a change that touches only the opening state does
    // not reset the pane.
    if (m_readingPane->item() != item)
        m_readingPane->setItem(item);
    const std::optional<QString> &opening = m_controller->openingKey();
    // The pane shows as opening only while the controller's opening key equals the open item's own
    // key. An opening key for another message leaves this false.
    m_readingPane->setOpening(item && opening && *opening == item->uniqueKey());
    bool drafts = false;
    if (item) {
        // Drafts stays false when the item's folder path is not found among its account's folders.
        for (const MailFolderItem &folder : m_controller->foldersByAccount(item->accountEmail())) {
            if (folder.path() == item->folderPath())
                drafts = folder.isDrafts();
        }
    }
    m_readingPane->setDrafts(drafts);
}

std::optional<UnifiedMailItem> MailHomeViewModel::itemAt(int index) const
{
    if (!m_controller || index < 0 || index >= m_rows.count())
        return std::nullopt;
    // Rows hold only display data, so the row is matched back to its item by unique key. A key no
    // longer among the display items yields nothing.
    const QString key = m_rows.rows().at(index).key;
    for (const UnifiedMailItem &item : m_controller->displayItems()) {
        if (item.uniqueKey() == key)
            return item;
    }
    return std::nullopt;
}

// ---- layout --------------------------------------------------------------------------------------------

QString MailHomeViewModel::layoutFor(double width) const
{
    return homeLayoutName(HomeLayoutRules::forWidth(width));
}

void MailHomeViewModel::fitPanes(double windowWidth)
{
    // Both widths are clamped again against the new window width. The change signal fires only
    // when a clamp actually moved one of them.
    const double sidebar = HomeLayoutRules::clampSidebarWidth(m_sidebarWidth, windowWidth);
    const double list = HomeLayoutRules::clampListWidth(m_listWidth, windowWidth);
    if (sidebar == m_sidebarWidth && list == m_listWidth)
        return;
    m_sidebarWidth = sidebar;
    m_listWidth = list;
    emit changed();
}

void MailHomeViewModel::resizeSidebar(double delta, double windowWidth)
{
    // The drag delta is added before clamping, so dragging past a limit holds the width at that
    // limit.
    m_sidebarWidth = HomeLayoutRules::clampSidebarWidth(m_sidebarWidth + delta, windowWidth);
    emit changed();
}

void MailHomeViewModel::resizeList(double delta, double windowWidth)
{
    m_listWidth = HomeLayoutRules::clampListWidth(m_listWidth + delta, windowWidth);
    emit changed();
}

// ---- sidebar -------------------------------------------------------------------------------------------

void MailHomeViewModel::openAllInboxes()
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->loadAllInboxes());
}

void MailHomeViewModel::openAccountInbox(const QString &address)
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->openAccountInbox(address));
}

void MailHomeViewModel::toggleAccountExpanded(const QString &address)
{
    // Addresses are compared trimmed and lower-cased. Expanding an account replaces the whole set,
    // so at most one account is expanded at a time, and toggling the expanded one collapses all.
    const QString key = address.trimmed().toLower();
    if (m_expandedAccounts.contains(key))
        m_expandedAccounts.remove(key);
    else
        m_expandedAccounts = {key};
    emit changed();
}

void MailHomeViewModel::openFolder(const QString &address, const QString &path)
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->openFolder(address, path));
}

void MailHomeViewModel::showUnread(const QString &address)
{
    if (!m_controller)
        return;
    // An empty address asks for unread messages across every account.
    const std::optional<QString> only = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    UncaughtErrors::runDetached(m_controller->showUnreadMessages(only));
}

void MailHomeViewModel::showFlagged()
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->showStarredMessages());
}

void MailHomeViewModel::showPinned()
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->showPinnedMessages());
}

void MailHomeViewModel::showSnoozed()
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->showSnoozedMessages());
}

// ---- list ----------------------------------------------------------------------------------------------

void MailHomeViewModel::refresh()
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->refresh());
}

void MailHomeViewModel::handleScroll(double offset, double remainingExtent)
{
    if (m_controller)
        m_controller->handleScroll(offset, remainingExtent);
}

void MailHomeViewModel::tapRow(int index)
{
    // While any row is ticked, a tap toggles that row's tick instead of opening the message.
    if (!m_checkedKeys.isEmpty()) {
        toggleChecked(index);
        return;
    }
    // itemAt yields nothing without a controller or for an out-of-range index, so m_controller is
    // only used here when it exists.
    if (const std::optional<UnifiedMailItem> item = itemAt(index))
        UncaughtErrors::runDetached(m_controller->selectMessage(*item));
}

int MailHomeViewModel::openIndex() const
{
    const QList<MailRow> &rows = m_rows.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Returns the position of the row marked open, or -1 when no row is.
        if (rows.at(i).open)
            return static_cast<int>(i);
    }
    return -1;
}

int MailHomeViewModel::openRow(int index)
{
    // Returns the index it asked to open, or -1 when that index has no item. Selection runs
    // detached, so the returned index does not mean the message has loaded.
    const std::optional<UnifiedMailItem> item = itemAt(index);
    if (!item)
        return -1;
    UncaughtErrors::runDetached(m_controller->selectMessage(*item));
    return index;
}

int MailHomeViewModel::openAdjacent(int from, int step)
{
    // adjacentRow chooses the neighbouring index. When it gives none, nothing opens and -1 is
    // returned.
    const std::optional<int> next = ListKeys::adjacentRow(from, step, m_rows.count());
    return next ? openRow(*next) : -1;
}

void MailHomeViewModel::toggleChecked(int index)
{
    if (index < 0 || index >= m_rows.count())
        return;
    const QString key = m_rows.rows().at(index).key;
    if (m_checkedKeys.contains(key))
        m_checkedKeys.remove(key);
    else
        m_checkedKeys.insert(key);
    // The rows are rebuilt so that each row's checked flag follows the updated key set.
    rebuildRows();
    emit changed();
}

void MailHomeViewModel::clearSelection()
{
    // With nothing ticked, it returns before any rebuild or signal.
    if (m_checkedKeys.isEmpty())
        return;
    m_checkedKeys.clear();
    rebuildRows();
    emit changed();
}

void MailHomeViewModel::selectAllOrNone()
{
    // When every row is already ticked this clears them all. Otherwise it adds every row's key,
    // keeping any ticks already set.
    if (allChecked()) {
        m_checkedKeys.clear();
    } else {
        for (const MailRow &row : m_rows.rows())
            m_checkedKeys.insert(row.key);
    }
    rebuildRows();
    emit changed();
}

void MailHomeViewModel::closeMessage()
{
    if (m_controller)
        m_controller->closeMessage();
}

QVariantMap MailHomeViewModel::swipePreview(int index, bool leftToRight, double progress) const
{
    // Without a controller, default preferences decide the action, so a preview can still be
    // shown.
    const SwipePreferences preferences = m_controller ? m_controller->swipePreferences() : SwipePreferences{};
    const SwipeAction action = SwipeRules::actionFor(preferences, leftToRight, SwipeRules::isLong(progress));
    // An out-of-range index counts as unseen, which picks the label and icon meant for an unread
    // row.
    const bool seen = index >= 0 && index < m_rows.count() && !m_rows.rows().at(index).unread;
    return {
        {QStringLiteral("action"), swipeActionName(action)},
        {QStringLiteral("label"), SwipeRules::label(action, seen)},
        {QStringLiteral("icon"), SwipeRules::icon(action, seen)},
        {QStringLiteral("tone"), swipeToneName(SwipeRules::tone(action))},
        {QStringLiteral("long"), SwipeRules::isLong(progress)},
    };
}

void MailHomeViewModel::runSwipe(int index, bool leftToRight, bool longSwipe)
{
    if (index < 0 || index >= m_rows.count() || !m_controller)
        return;
    const SwipeAction action =
        SwipeRules::actionFor(m_controller->swipePreferences(), leftToRight, longSwipe);
    const std::optional<UnifiedMailItem> item = itemAt(index);
    // A direction mapped to no action, an index whose item is gone, or a missing action service
    // each leave the swipe without effect.
    if (action != SwipeAction::none && item && m_actions)
        UncaughtErrors::runDetached(_performAction(*item, action));
}

bool MailHomeViewModel::unreadDotReleased(int index, double largestDistance, double shift)
{
    // The dot gesture is ignored while any rows are ticked.
    if (index < 0 || index >= m_rows.count() || !m_checkedKeys.isEmpty())
        return false;
    const bool unread = m_rows.rows().at(index).unread;
    // An unread row is marked read and a read row unread. The return value tells whether the
    // release counted as a toggle, even when no item or action service was there to carry it out.
    const bool toggles = UnreadDotGesture::togglesOnRelease(largestDistance, shift, unread);
    const std::optional<UnifiedMailItem> item = itemAt(index);
    if (toggles && item && m_actions)
        UncaughtErrors::runDetached(
            _performAction(*item, unread ? SwipeAction::markRead : SwipeAction::markUnread));
    return toggles;
}

double MailHomeViewModel::unreadDotShift(double dx, bool unread) const
{
    return UnreadDotGesture::shift(dx, unread);
}
