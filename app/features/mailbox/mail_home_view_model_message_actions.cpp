// The mailbox screen's message actions: swipes, the unread marker, the selection toolbar, the reading pane's
// buttons, the keyboard, the row's context menu and the dialogs they open (move, snooze, block), over one
// MessageActions per controller.
#include "features/mailbox/mail_home_view_model.h"

#include "foundation/localization.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/message/folder_labels.h"
#include "mailbox/actions/message_action_text.h"
#include "mailbox/actions/message_actions.h"
#include "mailbox/actions/snooze_times.h"
#include "mailbox/mailbox_controller.h"

namespace {

// Chooses between the English and the Albanian text through AppText::tr.
QString bilingual(const char *english, const char *albanian)
{
    return AppText::tr(QString::fromUtf8(english), QString::fromUtf8(albanian));
}

// Builds one context-menu entry. A divider is an entry with an empty name and label.
QVariantMap entry(const QString &name, const QString &label, bool divider = false)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("label"), label},
            {QStringLiteral("divider"), divider}};
}

} // namespace

void MailHomeViewModel::_startMessageActions()
{
    // Needs m_controller, m_app and m_session to be present. The actions object is owned here, and
    // its requests for a folder, a snooze time or a block confirmation are turned into dialog
    // signals.
    m_actions = std::make_unique<MessageActions>(*m_controller, m_app->sessionStore(), *m_session);
    MessageActions *actions = m_actions.get();
    connect(actions, &MessageActions::notice, this, &MailHomeViewModel::_showActionNotice);
    connect(actions, &MessageActions::chooseFolder, this, [this](const QList<UnifiedMailItem> &items) {
        // The items wait in m_moveItems until chooseMoveTarget runs. Targets come from the first
        // item's account, and each folder's label falls back to its own name.
        if (!m_actions || items.isEmpty())
            return;
        m_moveItems = items;
        const QList<MailFolderItem> targets = m_actions->moveTargets(items.first());
        const QMap<QString, QString> labels =
            MailFolderItem::labelsFor(m_controller->foldersByAccount(items.first().accountEmail()));
        QVariantList folders;
        for (const MailFolderItem &folder : targets) {
            folders << QVariantMap{{QStringLiteral("path"), folder.path()},
                                   {QStringLiteral("label"), labels.value(folder.path(), folder.name())}};
        }
        emit moveDialogRequested(MessageActionText::moveDialogTitle(), folders);
    });
    connect(actions, &MessageActions::chooseSnooze, this, [this](const UnifiedMailItem &item) {
        // The item waits in m_snoozeItem for chooseSnooze or chooseSnoozeDate. The date picker's
        // bounds are taken from the controller's clock.
        m_snoozeItem = item;
        const QDateTime now = m_controller->now();
        emit snoozeRequested(snoozeEntries(), SnoozeTimes::firstChoosableDate(now).toString(Qt::ISODate),
                             SnoozeTimes::lastChoosableDate(now).toString(Qt::ISODate));
    });
    connect(actions, &MessageActions::confirmBlock, this,
            [this](const UnifiedMailItem &item, const QString &address) {
                // The item is held until confirmBlock, since blocking only happens after the user
                // confirms.
                m_blockItem = item;
                emit blockRequested(MessageActionText::blockTitle(), MessageActionText::blockText(address),
                                    MessageActionText::cancel(), MessageActionText::block());
            });
}

void MailHomeViewModel::_releaseMessageActions()
{
    if (!m_actions)
        return;
    // Signals are cut first, so nothing the flush emits reaches this screen's handlers.
    m_actions->disconnect(this);
    // Deletes still in their undo window are carried out, not dropped.
    m_actions->flushPendingDeletes();
    m_actions.reset();
    // Pending dialog state refers to the released actions object, so it is dropped along with it.
    m_moveItems.clear();
    m_snoozeItem.reset();
    m_blockItem.reset();
}

void MailHomeViewModel::_showActionNotice(const MessageActionNotice &notice)
{
    // A delete notice comes with an undo button carrying its batch number, which undoDelete uses.
    // Every other notice is a plain snack.
    if (notice.kind == MessageActionNotice::Kind::deleted)
        emit deleteUndoOffered(MessageActionText::of(notice), MessageActionText::undo(), notice.batch);
    else
        emit snack(MessageActionText::of(notice));
}

QList<UnifiedMailItem> MailHomeViewModel::_checkedItems() const
{
    QList<UnifiedMailItem> items;
    if (!m_controller)
        return items;
    // Ticked items are gathered in display order. Ticked keys no longer on display are left out.
    for (const UnifiedMailItem &item : m_controller->displayItems()) {
        if (m_checkedKeys.contains(item.uniqueKey()))
            items << item;
    }
    return items;
}

bool MailHomeViewModel::_runMessageAction(const QString &name)
{
    // Returns false only when there is no action service or the name maps to no action. Every
    // known name returns true, even when there was nothing to act on.
    if (!m_actions)
        return false;
    // The selection toolbar acts on the ticked rows.
    if (!m_checkedKeys.isEmpty()) {
        // The items are read before clearSelection empties the ticks. For example, "delete" with
        // three ticked rows clears the ticks and then runs one bulk delete over those three items.
        const QList<UnifiedMailItem> items = _checkedItems();
        const std::optional<SwipeAction> bulk = name == QLatin1String("archive")    ? SwipeAction::archive
                                                : name == QLatin1String("delete")   ? SwipeAction::delete_
                                                : name == QLatin1String("markRead") ? SwipeAction::markRead
                                                : name == QLatin1String("markUnread")
                                                    ? SwipeAction::markUnread
                                                    : std::optional<SwipeAction>();
        if (bulk) {
            clearSelection();
            UncaughtErrors::runDetached(m_actions->runBulk(items, *bulk));
            return true;
        }
        if (name == QLatin1String("flag") || name == QLatin1String("unflag")) {
            clearSelection();
            UncaughtErrors::runDetached(m_actions->bulkSetFlag(items, name == QLatin1String("flag")));
            return true;
        }
        if (name == QLatin1String("move")) {
            // Moving needs every ticked item to be in the same folder. Otherwise the same-folder
            // notice is shown and nothing moves.
            if (items.isEmpty())
                return true;
            if (!MessageActions::shareFolder(items)) {
                _showActionNotice(MessageActionNotice::of(MessageActionNotice::Kind::sameFolderNeeded));
                return true;
            }
            // The selection stays until a folder is chosen.
            emit m_actions->chooseFolder(items);
            return true;
        }
    }
    // With no rows ticked, or for a name the toolbar has no bulk form of, the action goes to the
    // open message.
    const std::optional<UnifiedMailItem> open = m_controller->openItem();
    if (name == QLatin1String("archive")) {
        UncaughtErrors::runDetached(m_actions->moveOpenItem(MailboxFlag::archive));
        return true;
    }
    if (name == QLatin1String("unread")) {
        UncaughtErrors::runDetached(m_actions->markOpenUnread());
        return true;
    }
    if (name == QLatin1String("delete")) {
        // A delete is scheduled rather than run, so it can still be undone until its undo window
        // ends.
        if (open)
            m_actions->scheduleDelete({*open});
        return true;
    }
    // Any other name is read as a swipe action against the open message.
    const std::optional<SwipeAction> action = swipeActionFromName(name);
    if (!action)
        return false;
    if (open)
        UncaughtErrors::runDetached(_performAction(*open, *action));
    return true;
}

QCoro::Task<void> MailHomeViewModel::_performAction(UnifiedMailItem item, SwipeAction action)
{
    // The item is taken by value so it stays valid across the await.
    if (m_actions)
        co_await m_actions->perform(item, action);
}

QVariantList MailHomeViewModel::contextMenuEntries(int index) const
{
    const std::optional<UnifiedMailItem> item = itemAt(index);
    if (!item)
        return {};
    // The labels follow the item's state: a seen item offers "Mark unread", a flagged one "Remove
    // flag" and a pinned one "Unpin". The "flag" and "pin" names stay the same in both states.
    const bool seen = item->message().isSeen();
    const bool flagged = item->message().isFlagged();
    const bool pinned = m_controller->pinnedKeys().contains(item->uniqueKey());
    return {
        entry(QStringLiteral("reply"), bilingual("Reply", "Përgjigju")),
        entry(QStringLiteral("replyAll"), bilingual("Reply all", "Përgjigju të gjithëve")),
        entry(QStringLiteral("forward"), bilingual("Forward", "Përcill")),
        entry(QString(), QString(), true),
        entry(seen ? QStringLiteral("markUnread") : QStringLiteral("markRead"),
              seen ? bilingual("Mark unread", "Shëno pa lexuar") : bilingual("Mark read", "Shëno të lexuar")),
        entry(QStringLiteral("flag"),
              flagged ? bilingual("Remove flag", "Hiq flamurin") : bilingual("Add flag", "Shto flamur")),
        entry(QStringLiteral("snooze"), bilingual("Snooze", "Shtyje")),
        entry(QStringLiteral("pin"), pinned ? bilingual("Unpin", "Hiq fiksimin") : bilingual("Pin", "Fikso")),
        entry(QString(), QString(), true),
        entry(QStringLiteral("archive"), bilingual("Archive", "Arkivo")),
        entry(QStringLiteral("delete"), bilingual("Delete", "Fshi")),
        entry(QStringLiteral("spam"), bilingual("Mark as spam", "Shëno si spam")),
        entry(QStringLiteral("blockSender"), bilingual("Block sender", "Blloko dërguesin")),
    };
}

void MailHomeViewModel::openContextMenu(int index)
{
    const QVariantList entries = contextMenuEntries(index);
    // An index with no item yields an empty list, so no menu opens.
    if (!entries.isEmpty())
        emit contextMenuRequested(index, entries);
}

void MailHomeViewModel::contextAction(int index, const QString &name)
{
    const std::optional<UnifiedMailItem> item = itemAt(index);
    if (!item || !m_actions)
        return;
    if (name == QLatin1String("reply") || name == QLatin1String("replyAll") ||
        name == QLatin1String("forward")) {
        // The coroutine takes a guarded pointer and copies because the screen can go during the
        // await. It composes only if the requested message is still the open one after selection,
        // so a later pick of another message wins.
        auto openThenCompose = [](QPointer<MailHomeViewModel> self, UnifiedMailItem item,
                                  QString name) -> QCoro::Task<void> {
            if (!self || !self->m_controller)
                co_return;
            co_await self->m_controller->selectMessage(item);
            if (self && self->m_controller && self->m_controller->openItem() &&
                self->m_controller->openItem()->uniqueKey() == item.uniqueKey())
                self->_composeFor(name);
        };
        UncaughtErrors::runDetached(openThenCompose(this, *item, name));
        return;
    }
    const std::optional<SwipeAction> action = swipeActionFromName(name);
    if (!action)
        return;
    UncaughtErrors::runDetached(_performAction(*item, *action));
}

void MailHomeViewModel::undoDelete(int batch)
{
    if (m_actions)
        m_actions->undoDelete(batch);
}

void MailHomeViewModel::chooseMoveTarget(const QString &path)
{
    // Any dismissal or call with nothing pending clears the pending items, so a later choice
    // cannot move them.
    if (!m_actions || path.isEmpty() || m_moveItems.isEmpty()) {
        m_moveItems.clear();
        return;
    }
    const QList<UnifiedMailItem> items = m_moveItems;
    m_moveItems.clear();
    std::optional<MailFolderItem> target;
    // The chosen path must be among the current move targets. A path not offered is dropped
    // without a notice.
    for (const MailFolderItem &folder : m_actions->moveTargets(items.first())) {
        if (folder.path() == path)
            target = folder;
    }
    if (!target)
        return;
    // A single item with nothing ticked is moved on its own. Otherwise the ticks are cleared and a
    // bulk move runs.
    if (items.size() == 1 && m_checkedKeys.isEmpty()) {
        UncaughtErrors::runDetached(m_actions->moveToFolder(items.first(), *target));
        return;
    }
    clearSelection();
    UncaughtErrors::runDetached(m_actions->bulkMove(items, *target));
}

QVariantList MailHomeViewModel::snoozeEntries() const
{
    // The names match those chooseSnooze reads. "date" has no fixed time and leads on to the date
    // and time pickers.
    return {
        QVariantMap{{QStringLiteral("name"), QStringLiteral("later")},
                    {QStringLiteral("label"), bilingual("Later today", "Më vonë sot")},
                    {QStringLiteral("subtitle"), QStringLiteral("18:00")}},
        QVariantMap{{QStringLiteral("name"), QStringLiteral("tomorrow")},
                    {QStringLiteral("label"), bilingual("Tomorrow morning", "Nesër në mëngjes")},
                    {QStringLiteral("subtitle"), QStringLiteral("08:00")}},
        QVariantMap{{QStringLiteral("name"), QStringLiteral("week")},
                    {QStringLiteral("label"), bilingual("Next week", "Javën tjetër")},
                    {QStringLiteral("subtitle"), bilingual("Monday, 08:00", "E hënë, 08:00")}},
        QVariantMap{{QStringLiteral("name"), QStringLiteral("date")},
                    {QStringLiteral("label"), bilingual("Choose date", "Zgjidh datën")},
                    {QStringLiteral("subtitle"), QString()}},
    };
}

void MailHomeViewModel::chooseSnooze(const QString &name)
{
    if (!m_actions || !m_snoozeItem || !m_controller)
        return;
    const QDateTime now = m_controller->now();
    QDateTime wake;
    if (name == QLatin1String("later"))
        wake = SnoozeTimes::laterToday(now);
    else if (name == QLatin1String("tomorrow"))
        wake = SnoozeTimes::tomorrowMorning(now);
    else if (name == QLatin1String("week"))
        wake = SnoozeTimes::nextWeek(now);
    if (!wake.isValid())
        return; // "date" goes on to the pickers; a dismissal leaves it
    // The pending item is released only once a wake time has been applied.
    m_actions->snooze(*m_snoozeItem, wake);
    m_snoozeItem.reset();
}

void MailHomeViewModel::chooseSnoozeDate(const QString &isoDate, int hour, int minute)
{
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    if (!m_actions || !m_snoozeItem || !date.isValid() || !m_controller)
        return;
    const QDateTime now = m_controller->now();
    // A date outside the range the picker offered is ignored, and the item stays pending.
    if (date < SnoozeTimes::firstChoosableDate(now) || date > SnoozeTimes::lastChoosableDate(now))
        return;
    m_actions->snooze(*m_snoozeItem, SnoozeTimes::chosen(date, QTime(hour, minute)));
    m_snoozeItem.reset();
}

void MailHomeViewModel::confirmBlock()
{
    if (!m_actions || !m_blockItem)
        return;
    // The item is copied and released before the block starts, so a repeated confirm does nothing.
    const UnifiedMailItem item = *m_blockItem;
    m_blockItem.reset();
    UncaughtErrors::runDetached(m_actions->blockSender(item));
}
