// The actions on one message, and the reading pane's.
#include "mailbox/actions/message_actions.h"

#include "foundation/log.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"

namespace {

// Detached saves go through here, so a failure becomes one log line prefixed with `what` and the
// task ends normally.
QCoro::Task<void> logFailure(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logLine("mailbox", what + QStringLiteral(": ") + errorLogTextOf(std::current_exception()));
    }
}

} // namespace

MessageActions::MessageActions(MailboxController &controller, SessionStore &session, MailSession &mail,
                               std::chrono::milliseconds undoDuration, QObject *parent)
    : QObject(parent), m_controller(controller), m_session(session), m_mail(&mail), m_undo(undoDuration)
{
    // Registration lets both types travel in queued signals and QVariant.
    qRegisterMetaType<MessageActionNotice>();
    qRegisterMetaType<ImapBulkResult>();
    // Expired undo batches are handed to _deletesExpired.
    connect(&m_undo, &DeleteUndoWindow::expired, this, &MessageActions::_deletesExpired);
}

// Coroutines keep a copy of the shared flag, so after an await they can see the object is gone and
// skip members and signals.
MessageActions::~MessageActions()
{
    *m_alive = false;
}

// Both the account and the folder must be known; every action treats an unresolved item as nothing
// to do.
std::optional<MessageActions::Resolved> MessageActions::_resolve(const UnifiedMailItem &item) const
{
    const std::optional<StoredAccount> account = m_controller.accountForItem(item);
    const std::optional<MailFolderItem> folder = m_controller.folderForItem(item);
    if (!account || !folder)
        return std::nullopt;
    return Resolved{*account, *folder};
}

void MessageActions::_updateItemStatus(const UnifiedMailItem &item, std::optional<bool> seen,
                                       std::optional<bool> flagged)
{
    // After disposal neither the list nor the reading pane is updated.
    if (m_controller.isDisposed())
        return;
    const MailMessageItem copy = item.message().copyWith(seen, flagged);
    m_controller.replaceVisibleMessage(item, copy);
    // The reading pane holds its own copy, so it is updated too when it shows the same key.
    const std::optional<UnifiedMailItem> open = m_controller.openItem();
    if (open && open->uniqueKey() == item.uniqueKey())
        m_controller.views().setOpenItem(open->withMessage(open->message().copyWith(seen, flagged)));
}

void MessageActions::_applySeen(const UnifiedMailItem &item, const QString &folderPath, bool seen)
{
    m_controller.rememberSeen(item.accountEmail(), folderPath, item.message(), seen);
    _updateItemStatus(item, seen, std::nullopt);
    // The unread count moves against `seen`: marking read subtracts 1, marking unread adds 1.
    m_controller.adjustAccountUnread(item.accountEmail(), seen ? -1 : 1);
}

QCoro::Task<bool> MessageActions::perform(UnifiedMailItem item, SwipeAction action, bool showError)
{
    // An unresolved item or `none` counts as success without doing anything.
    const std::optional<Resolved> where = _resolve(item);
    if (action == SwipeAction::none || !where)
        co_return true;
    // The flag is copied before the first await, so it can be read after the object is destroyed.
    auto alive = m_alive;
    std::exception_ptr failure;
    try {
        switch (action) {
        case SwipeAction::archive:
            co_await moveToRole(item, MailboxFlag::archive);
            break;
        case SwipeAction::delete_:
            // Only queues the delete in the undo window; no server call is made here.
            scheduleDelete({item});
            break;
        case SwipeAction::toggleRead:
            co_await setSeen(item, !item.message().isSeen());
            break;
        case SwipeAction::markRead:
            co_await setSeen(item, true);
            break;
        case SwipeAction::markUnread:
            co_await setSeen(item, false);
            break;
        case SwipeAction::flag:
            co_await toggleFlag(item);
            break;
        case SwipeAction::pin:
            togglePinned(item);
            break;
        case SwipeAction::snooze:
            // These branches only ask the screen for a choice; the work happens once the user
            // answers.
            emit chooseSnooze(item);
            break;
        case SwipeAction::move:
            emit chooseFolder({item});
            break;
        case SwipeAction::spam:
            co_await moveToRole(item, MailboxFlag::junk);
            break;
        case SwipeAction::blockSender:
            if (!blockAddress(item).isEmpty())
                emit confirmBlock(item, blockAddress(item));
            break;
        case SwipeAction::none:
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    // The failure is shown only when asked and the object is alive; false is returned either way.
    if (*alive && showError)
        emit notice(MessageActionNotice::failedWith(failure));
    co_return false;
}

QCoro::Task<void> MessageActions::setSeen(UnifiedMailItem item, bool seen)
{
    const std::optional<Resolved> where = _resolve(item);
    // No-op when the status already matches, which avoids a server call and a wrong unread
    // adjustment.
    if (!where || item.message().isSeen() == seen)
        co_return;
    auto alive = m_alive;
    const QString path = where->folder.path();
    // Local state changes before the server call and is reverted if that call fails.
    _applySeen(item, path, seen);
    // The revert starts from this copy. Example: marking read fails, so _applySeen(changed, path,
    // false) restores unread and adds the 1 back to the count.
    const UnifiedMailItem changed = item.withMessage(item.message().copyWith(seen));
    try {
        const MimeMessage message = item.message().message();
        if (seen)
            co_await m_mail->imap().markSeen(where->account, where->folder, message);
        else
            co_await m_mail->imap().markUnseen(where->account, where->folder, message);
    } catch (...) {
        if (*alive && !m_controller.isDisposed())
            _applySeen(changed, path, !seen);
        // Rethrown, so perform can report it.
        throw;
    }
}

QCoro::Task<void> MessageActions::toggleFlag(UnifiedMailItem item)
{
    const std::optional<Resolved> where = _resolve(item);
    if (!where)
        co_return;
    auto alive = m_alive;
    const bool flagged = !item.message().isFlagged();
    _updateItemStatus(item, std::nullopt, flagged);
    try {
        co_await m_mail->imap().setFlagged(where->account, where->folder, item.message().message(), flagged);
    } catch (...) {
        // Reverts from an item that already carries the new flag, setting it back to `!flagged`.
        if (*alive)
            _updateItemStatus(item.withMessage(item.message().copyWith(std::nullopt, flagged)), std::nullopt,
                              !flagged);
        throw;
    }
}

QCoro::Task<void> MessageActions::moveToRole(UnifiedMailItem item, MailboxFlag role)
{
    const std::optional<Resolved> where = _resolve(item);
    if (!where)
        co_return;
    auto alive = m_alive;
    // Not optimistic: the item leaves the view only after the server move succeeds, and a failure
    // propagates.
    co_await m_mail->imap().moveToFlag(where->account, where->folder, item.message().message(), role);
    if (*alive)
        m_controller.removeVisibleItem(item);
}

QCoro::Task<void> MessageActions::moveToFolder(UnifiedMailItem item, MailFolderItem target)
{
    const std::optional<Resolved> where = _resolve(item);
    if (!where)
        co_return;
    auto alive = m_alive;
    try {
        // Unlike moveToRole, reports its own failure as a notice and does not throw.
        co_await m_mail->imap().moveToFolder(where->account, where->folder, item.message().message(), target);
    } catch (...) {
        if (*alive)
            emit notice(MessageActionNotice::failedWith(std::current_exception()));
        co_return;
    }
    if (*alive)
        m_controller.removeVisibleItem(item);
}

QList<MailFolderItem> MessageActions::moveTargets(const UnifiedMailItem &item) const
{
    QList<MailFolderItem> targets;
    for (const MailFolderItem &folder : m_controller.foldersByAccount(item.accountEmail())) {
        // Skips NoSelect folders and the item's own folder, compared case-insensitively, so
        // "inbox" also excludes "INBOX".
        if (!folder.isNoSelect() && folder.path().compare(item.folderPath(), Qt::CaseInsensitive) != 0)
            targets << folder;
    }
    return targets;
}

void MessageActions::togglePinned(const UnifiedMailItem &item)
{
    const QString key = item.uniqueKey();
    QSet<QString> pinned = m_controller.pinnedKeys();
    const bool unpin = pinned.contains(key);
    if (unpin)
        pinned.remove(key);
    else
        pinned.insert(key);
    m_controller.marks().setPinnedKeys(pinned);
    // The row leaves the view only when unpinning inside the pinned view.
    if (unpin && m_controller.view() == MailboxView::pinned)
        m_controller.views().removeItem(key);
    m_controller.localMarksChanged();
    // The local change is already in effect; a failed save is only logged.
    UncaughtErrors::runDetached(
        logFailure(m_session.savePinnedMessageKeys(pinned), QStringLiteral("pinned messages not saved")));
}

void MessageActions::snooze(const UnifiedMailItem &item, const QDateTime &wake)
{
    // An invalid wake time is ignored, with no notice.
    if (!wake.isValid())
        return;
    QMap<QString, QDateTime> snoozed = m_controller.snoozedUntil();
    // Snoozing again replaces the earlier wake time for the same key.
    snoozed.insert(item.uniqueKey(), wake);
    m_controller.marks().setSnoozedUntil(snoozed);
    m_controller.views().removeItem(item.uniqueKey());
    m_controller.localMarksChanged();
    UncaughtErrors::runDetached(
        logFailure(m_session.saveSnoozedMessages(snoozed), QStringLiteral("snoozed messages not saved")));
    emit notice(MessageActionNotice::of(MessageActionNotice::Kind::snoozed, 1));
}

QString MessageActions::blockAddress(const UnifiedMailItem &item)
{
    const QString address = item.message().senderEmail().trimmed().toLower();
    return address.contains(QLatin1Char('@')) ? address : QString();
}

QCoro::Task<void> MessageActions::blockSender(UnifiedMailItem item)
{
    const QString address = blockAddress(item);
    if (address.isEmpty())
        co_return;
    auto alive = m_alive;
    QSet<QString> blocked = m_controller.blockedSenders();
    blocked.insert(address);
    // The controller gets the new set before the save, and a failure does not undo it.
    m_controller.setBlockedSenders(blocked);
    try {
        co_await m_session.saveBlockedSenders(blocked);
        // If the object went away during the save, the move is skipped.
        if (!*alive)
            co_return;
        const std::optional<Resolved> where = _resolve(item);
        // An item already in a junk folder is not moved, but it still leaves the view.
        if (where && !where->folder.isJunk()) {
            co_await m_mail->imap().moveToFlag(where->account, where->folder, item.message().message(),
                                               MailboxFlag::junk);
        }
    } catch (...) {
        if (*alive)
            emit notice(MessageActionNotice::failedWith(std::current_exception()));
        co_return;
    }
    if (*alive)
        m_controller.removeVisibleItem(item);
}

QCoro::Task<void> MessageActions::moveOpenItem(MailboxFlag role)
{
    if (!m_controller.openItem())
        co_return;
    // Copied before the await, since the open item can change meanwhile.
    const UnifiedMailItem item = *m_controller.openItem();
    const std::optional<Resolved> where = _resolve(item);
    if (!where)
        co_return;
    auto alive = m_alive;
    std::exception_ptr failure;
    try {
        co_await m_mail->imap().moveToFlag(where->account, where->folder, item.message().message(), role);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    const std::optional<MailError> error = failure ? mailErrorOf(failure) : std::nullopt;
    // A message already gone on the server counts as moved and is removed from the view.
    if (!failure || (error && error->kind == MailError::Kind::messageGone))
        m_controller.removeVisibleItem(item);
    else
        emit notice(MessageActionNotice::failedWith(failure));
}

QCoro::Task<void> MessageActions::markOpenUnread()
{
    if (!m_controller.openItem())
        co_return;
    const UnifiedMailItem item = *m_controller.openItem();
    const std::optional<Resolved> where = _resolve(item);
    if (!where || !item.message().isSeen())
        co_return;
    auto alive = m_alive;
    // Only the remembered status changes before the call; the view and the unread count change
    // after success.
    m_controller.rememberSeen(item.accountEmail(), where->folder.path(), item.message(), false);
    try {
        co_await m_mail->imap().markUnseen(where->account, where->folder, item.message().message());
    } catch (...) {
        if (*alive) {
            m_controller.rememberSeen(item.accountEmail(), where->folder.path(), item.message(), true);
            emit notice(MessageActionNotice::failedWith(std::current_exception()));
        }
        co_return;
    }
    if (!*alive || m_controller.isDisposed())
        co_return;
    // The open message is marked unread in the list and the pane, and the account's unread count
    // goes up by 1.
    _updateItemStatus(item, false, std::nullopt);
    m_controller.adjustAccountUnread(item.accountEmail(), 1);
}
