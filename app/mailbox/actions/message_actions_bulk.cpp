// The actions on many messages: one UID set per account and folder.
#include "mailbox/actions/message_actions.h"

#include "mail/protocol/services/imap_mail_service.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"

#include <QSet>

// Collects the UIDs of the group's items in list order and skips any message without a UID. The
// result is the UID set sent to the server for this group.
QList<qint64> MessageActions::Group::uids() const
{
    QList<qint64> out;
    for (const UnifiedMailItem &item : items) {
        if (item.message().message().uid)
            out << *item.message().message().uid;
    }
    return out;
}

// Maps a server answer back to items: every item of this group whose UID is in the wanted list,
// kept in the group's order. A UID repeated in wanted adds nothing, since a set is checked, and
// items without a UID never match.
QList<UnifiedMailItem> MessageActions::Group::withUids(const QList<qint64> &wanted) const
{
    const QSet<qint64> set(wanted.cbegin(), wanted.cend());
    QList<UnifiedMailItem> out;
    for (const UnifiedMailItem &item : items) {
        const std::optional<qint64> uid = item.message().message().uid;
        if (uid && set.contains(*uid))
            out << item;
    }
    return out;
}

// Groups are keyed by account identity plus the lower-cased folder path, so one account's "INBOX"
// and "Inbox" share a group. Items that _resolve cannot place, or that lack a UID, are dropped
// here and so are never sent. Groups keep the order of their first item, and the hash only maps a
// key to its position in the list.
QList<MessageActions::Group> MessageActions::_groups(const QList<UnifiedMailItem> &items) const
{
    QList<Group> groups;
    QHash<QString, qsizetype> index; // account identity "::" lower-case path
    for (const UnifiedMailItem &item : items) {
        const std::optional<Resolved> where = _resolve(item);
        if (!where || !item.message().message().uid)
            continue;
        const QString key = where->account.identity() + QStringLiteral("::") + where->folder.path().toLower();
        if (!index.contains(key)) {
            index.insert(key, groups.size());
            groups << Group{*where, {}};
        }
        groups[index.value(key)].items << item;
    }
    return groups;
}

bool MessageActions::shareFolder(const QList<UnifiedMailItem> &items)
{
    // Every item is compared with the first by account key, and by folder path ignoring case. An
    // empty list never enters the loop and counts as sharing.
    for (const UnifiedMailItem &item : items) {
        if (item.accountKey() != items.first().accountKey() ||
            item.folderPath().compare(items.first().folderPath(), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Delete hands the items to the undo window. Read and unread are shown per group before
// storeFlags, while archive and spam go through moveMessagesToRole and leave the list only after
// the answer. Any other action returns without a notice.
QCoro::Task<void> MessageActions::runBulk(QList<UnifiedMailItem> items, SwipeAction action)
{
    if (items.isEmpty())
        co_return;
    if (action == SwipeAction::delete_) {
        scheduleDelete(items);
        co_return;
    }
    const bool seenChange = action == SwipeAction::markRead || action == SwipeAction::markUnread;
    const bool seen = action == SwipeAction::markRead;
    const std::optional<MailboxFlag> role = action == SwipeAction::archive
                                                ? std::optional(MailboxFlag::archive)
                                            : action == SwipeAction::spam ? std::optional(MailboxFlag::junk)
                                                                          : std::nullopt;
    if (!seenChange && !role)
        co_return;
    // The copied flag outlives this object. After each await it is checked before this object or
    // the controller is touched.
    auto alive = m_alive;
    int failures = 0;
    std::optional<MailError> firstError;
    for (const Group &group : _groups(items)) {
        QList<UnifiedMailItem> changing = group.items;
        if (seenChange) {
            // "Mark unread" on an unread message changes nothing, on the server neither.
            changing.removeIf([&](const UnifiedMailItem &item) { return item.message().isSeen() == seen; });
            // Applied before the await, so the list and counts change at once; only the items that
            // really change are sent.
            for (const UnifiedMailItem &item : std::as_const(changing))
                _applySeen(item, group.where.folder.path(), seen);
        }
        const Group work{group.where, changing};
        const QList<qint64> uids = work.uids();
        const QString flag = QStringLiteral("\\Seen");
        const MailboxFlag target = role.value_or(MailboxFlag::archive);
        ImapBulkResult result;
        if (seenChange)
            result =
                co_await m_mail->imap().storeFlags(work.where.account, work.where.folder, uids, flag, seen);
        else
            result = co_await m_mail->imap().moveMessagesToRole(work.where.account, work.where.folder, uids,
                                                                target);
        // When the object or the controller went away during the await, the remaining groups are
        // not sent and no notice is emitted.
        if (!*alive || m_controller.isDisposed())
            co_return;
        failures += static_cast<int>(result.failed.size());
        if (result.error && !firstError)
            firstError = result.error;
        if (seenChange) {
            // Failed UIDs are set back: the item is first given the new seen state the list now
            // shows, then applied with the old one. UIDs the server no longer has leave the list.
            for (const UnifiedMailItem &item : work.withUids(result.failed))
                _applySeen(item.withMessage(item.message().copyWith(seen)), work.where.folder.path(), !seen);
            for (const UnifiedMailItem &item : work.withUids(result.gone))
                m_controller.removeVisibleItem(item);
        } else {
            // Moved and no-longer-present messages both leave the list; failed ones stay visible.
            for (const UnifiedMailItem &item : work.withUids(result.done + result.gone))
                m_controller.removeVisibleItem(item);
        }
    }
    // The count is every item passed in, including those skipped as unchanged or without a UID.
    // For example, 10 items with 2 failed give updated 8 and failed 2.
    const int count = static_cast<int>(items.size());
    MessageActionNotice summary =
        MessageActionNotice::of(MessageActionNotice::Kind::updated, count - failures, failures);
    summary.error = firstError;
    emit notice(summary);
}

QCoro::Task<void> MessageActions::bulkSetFlag(QList<UnifiedMailItem> items, bool flagged)
{
    // Items already in the wanted state are dropped first, so those never reach the server; an
    // empty list sends nothing.
    items.removeIf([&](const UnifiedMailItem &item) { return item.message().isFlagged() == flagged; });
    auto alive = m_alive;
    for (const Group &group : _groups(items)) {
        for (const UnifiedMailItem &item : group.items)
            _updateItemStatus(item, std::nullopt, flagged);
        const QList<qint64> uids = group.uids();
        const QString flag = QStringLiteral("\\Flagged");
        const ImapBulkResult result =
            co_await m_mail->imap().storeFlags(group.where.account, group.where.folder, uids, flag, flagged);
        if (!*alive || m_controller.isDisposed())
            co_return;
        // Only failed UIDs are rolled back; the item is given the new flag, then set back to
        // !flagged. Gone UIDs and errors are not reported.
        for (const UnifiedMailItem &item : group.withUids(result.failed))
            _updateItemStatus(item.withMessage(item.message().copyWith(std::nullopt, flagged)), std::nullopt,
                              !flagged);
    }
}

QCoro::Task<void> MessageActions::bulkMove(QList<UnifiedMailItem> items, MailFolderItem target)
{
    if (items.isEmpty())
        co_return;
    // A move needs one source folder; mixed items get a sameFolderNeeded notice and nothing is
    // sent.
    if (!shareFolder(items)) {
        emit notice(MessageActionNotice::of(MessageActionNotice::Kind::sameFolderNeeded));
        co_return;
    }
    auto alive = m_alive;
    int moved = 0;
    int failures = 0;
    std::optional<MailError> firstError;
    for (const Group &group : _groups(items)) {
        const QList<qint64> uids = group.uids();
        const ImapBulkResult result =
            co_await m_mail->imap().moveMessages(group.where.account, group.where.folder, uids, target);
        if (!*alive || m_controller.isDisposed())
            co_return;
        for (const UnifiedMailItem &item : group.withUids(result.done + result.gone))
            m_controller.removeVisibleItem(item);
        moved += static_cast<int>(result.done.size());
        // Here a message no longer on the server counts as not moved. For example, done 3, gone 1
        // and failed 1 give notMoved with 3 moved and 2 failures.
        failures += static_cast<int>(result.failed.size() + result.gone.size());
        if (result.error && !firstError)
            firstError = result.error;
    }
    MessageActionNotice summary =
        failures > 0 ? MessageActionNotice::of(MessageActionNotice::Kind::notMoved, moved, failures)
                     : MessageActionNotice::of(MessageActionNotice::Kind::moved, moved);
    summary.error = firstError;
    emit notice(summary);
}
