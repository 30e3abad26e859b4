// Deletes: the undo window, the queue in the offline store, and Trash on the server.
#include "mailbox/actions/message_actions.h"

#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/store/records/pending_mail_operation.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mailbox/error_text.h"
#include "mailbox/mail_error_text.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"

#include <QSet>

namespace {

// Prefix of the queued delete ids. finishQueuedDeletes strips it to recover the item's unique key
// for the undo window.
const QString queuedPrefix = QStringLiteral("delete::");

} // namespace

QString MessageActions::_queuedId(const UnifiedMailItem &item)
{
    // The same message always maps to the same row id, so queueing, undo and carrying out all
    // address one row.
    return queuedPrefix + item.uniqueKey();
}

SqliteMailLocalStore *MessageActions::_storeOf(MailSession *mail)
{
    // Null when there is no session, the session is ending, or it has no mail core. Every store
    // access in this file goes through here.
    if (!mail || mail->isEnding() || !mail->mailCore())
        return nullptr;
    return &mail->mailCore()->localStore();
}

void MessageActions::scheduleDelete(QList<UnifiedMailItem> items)
{
    if (items.isEmpty())
        return;
    const int batch = m_undo.schedule(items);
    // A zero batch means the window scheduled nothing, so no list change, queue or notice follows.
    if (!batch)
        return;
    // From here on the window's own list for the batch is used, so the list, the queue and the
    // notice count match what the window holds.
    const QList<UnifiedMailItem> scheduled = m_undo.itemsOf(batch);
    for (const UnifiedMailItem &item : scheduled)
        m_controller.removeVisibleItem(item);
    // Started detached. Its write is queued before the first await returns, which is the ordering
    // the rows' later removal relies on.
    UncaughtErrors::runDetached(_queueDeletes(scheduled, batch));
    MessageActionNotice deleted =
        MessageActionNotice::of(MessageActionNotice::Kind::deleted, static_cast<int>(scheduled.size()));
    deleted.batch = batch;
    emit notice(deleted);
}

void MessageActions::undoDelete(int batch)
{
    // Empty when the batch is unknown or its time ran out; then nothing is restored and no rows
    // are touched.
    const QList<UnifiedMailItem> items = m_undo.undo(batch);
    if (items.isEmpty())
        return;
    m_controller.restoreVisibleItems(items);
    QStringList ids;
    for (const UnifiedMailItem &item : items)
        ids << _queuedId(item);
    UncaughtErrors::runDetached(_forgetQueued(ids));
}

QCoro::Task<void> MessageActions::_queueDeletes(QList<UnifiedMailItem> items, int batch)
{
    // One write, queued on the store's writer thread before this returns to the caller: an undo or an
    // expiry of the batch removes the rows only after it (the writer runs in order).
    QList<PendingMailOperation> operations;
    // One row per item that resolves and has a UID, holding the account email, folder path, UID
    // and batch number. These are what a later start reads back.
    for (const UnifiedMailItem &item : items) {
        const std::optional<Resolved> where = _resolve(item);
        const std::optional<qint64> uid = item.message().message().uid;
        if (!where || !uid)
            continue;
        PendingMailOperation operation;
        operation.id = _queuedId(item);
        operation.type = PendingMailOperationType::delete_;
        operation.accountId = where->account.email;
        operation.folderPath = where->folder.path();
        operation.uid = uid;
        operation.createdAt = QDateTime::currentDateTimeUtc();
        operation.payload = {{"batch", batch}};
        operations << operation;
    }
    SqliteMailLocalStore *store = _storeOf(m_mail);
    // The store is asked for only after the rows are built. With no store or nothing to queue, no
    // write happens.
    if (!store || operations.isEmpty())
        co_return;
    try {
        co_await store->savePendingOperations(operations);
    } catch (...) {
        logLine("mailbox",
                QStringLiteral("deletes could not be queued: ") + errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> MessageActions::_forgetQueued(QStringList ids)
{
    // Nothing of this object after the await.
    SqliteMailLocalStore *store = _storeOf(m_mail);
    if (!store)
        co_return;
    try {
        co_await store->deletePendingOperations(ids);
    } catch (...) {
        logLine("mailbox",
                QStringLiteral("queued deletes not removed: ") + errorLogTextOf(std::current_exception()));
    }
}

void MessageActions::_deletesExpired(int batch, const QList<UnifiedMailItem> &items)
{
    // Groups are built now, while this object still exists. The coroutine below only needs them
    // and the pointers.
    QList<Group> groups = _groups(items);
    auto alive = m_alive;
    QPointer<MessageActions> self(this);
    // The lambda captures nothing and takes everything as parameters, so the coroutine frame owns
    // the values; captures would dangle once the temporary lambda is gone.
    auto run = [](QPointer<MessageActions> self, QPointer<MailSession> mail, QList<Group> groups,
                  int batch) -> QCoro::Task<void> {
        const ImapBulkResult result = co_await _carryOutDeletes(mail, groups);
        if (!self)
            co_return;
        // Failed UIDs come back into the list. An error also becomes a notice, and
        // deletesCarriedOut fires whenever this object still exists.
        if (!result.failed.isEmpty() && !self->m_controller.isDisposed()) {
            QList<UnifiedMailItem> back;
            for (const Group &group : groups)
                back += group.withUids(result.failed);
            self->m_controller.restoreVisibleItems(back);
        }
        if (result.error)
            emit self->notice(MessageActionNotice::failedWith(*result.error));
        emit self->deletesCarriedOut(batch, result);
    };
    UncaughtErrors::runDetached(run(self, m_mail, groups, batch));
}

QCoro::Task<ImapBulkResult> MessageActions::_carryOutDeletes(QPointer<MailSession> mail, QList<Group> groups)
{
    ImapBulkResult all;
    for (const Group &group : groups) {
        // Once the session is gone or ending, the later groups are not sent. Their rows stay
        // queued for finishQueuedDeletes at the next start.
        if (!mail || mail->isEnding())
            break;
        const QList<qint64> uids = group.uids();
        const MailboxFlag trash = MailboxFlag::trash;
        const ImapBulkResult result =
            co_await mail->imap().moveMessagesToRole(group.where.account, group.where.folder, uids, trash);
        all.done += result.done;
        all.gone += result.gone;
        all.failed += result.failed;
        if (result.error && !all.error)
            all.error = result.error;
        if (result.error)
            logLine("mailbox", QStringLiteral("deletes not carried out: ") + result.error->describe());
        // Done, gone and refused alike leave the queue: a refused delete is shown again, not retried.
        QStringList ids;
        for (const UnifiedMailItem &item : group.items)
            ids << _queuedId(item);
        SqliteMailLocalStore *store = _storeOf(mail);
        // With no store the rows stay. The next pass of the loop then stops at the session check
        // if the session is ending.
        if (!store)
            continue;
        try {
            co_await store->deletePendingOperations(ids);
        } catch (...) {
            logLine("mailbox", QStringLiteral("queued deletes not removed: ") +
                                   errorLogTextOf(std::current_exception()));
        }
    }
    co_return all;
}

void MessageActions::flushPendingDeletes()
{
    // takeAll empties the undo window. Each batch then runs detached with only the session
    // pointer, with no restore, notice or deletesCarriedOut.
    const QHash<int, QList<UnifiedMailItem>> waiting = m_undo.takeAll();
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        QList<Group> groups = _groups(it.value());
        auto run = [](QPointer<MailSession> mail, QList<Group> groups) -> QCoro::Task<void> {
            co_await _carryOutDeletes(mail, groups);
        };
        UncaughtErrors::runDetached(run(m_mail, groups));
    }
}

QCoro::Task<void> MessageActions::finishQueuedDeletes()
{
    // Per account, it reads the queued rows and groups the delete rows by folder. Each folder's
    // UIDs go to Trash as one set, matching list items are removed, and then the rows are dropped.
    auto alive = m_alive;
    QPointer<MailSession> mail = m_mail;
    for (const StoredAccount &account : m_controller.accounts()) {
        SqliteMailLocalStore *store = _storeOf(mail);
        if (!store)
            co_return;
        QList<PendingMailOperation> queued;
        try {
            queued = co_await store->readPendingOperations(account.email);
        } catch (...) {
            logLine("mailbox",
                    QStringLiteral("queued deletes not read: ") + errorLogTextOf(std::current_exception()));
            continue;
        }
        if (!*alive || !mail || mail->isEnding())
            co_return;
        // Per folder: the queued UIDs, as one set.
        QMap<QString, QList<PendingMailOperation>> byFolder;
        for (const PendingMailOperation &operation : std::as_const(queued)) {
            if (operation.type == PendingMailOperationType::delete_ && operation.uid &&
                !m_undo.isPending(operation.id.mid(queuedPrefix.size())))
                byFolder[operation.folderPath] << operation;
        }
        for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
            std::optional<MailFolderItem> folder;
            // Paths are compared ignoring case; if several folders match, the last one wins.
            for (const MailFolderItem &candidate : m_controller.foldersByAccount(account.email)) {
                if (candidate.path().compare(it.key(), Qt::CaseInsensitive) == 0)
                    folder = candidate;
            }
            if (!folder)
                continue; // the folder list is not known yet: the next start tries again
            QList<qint64> uids;
            QStringList ids;
            for (const PendingMailOperation &operation : it.value()) {
                uids << *operation.uid;
                ids << operation.id;
            }
            const MailFolderItem source = *folder;
            const MailboxFlag trash = MailboxFlag::trash;
            const ImapBulkResult result =
                co_await mail->imap().moveMessagesToRole(account, source, uids, trash);
            if (!*alive || !mail || mail->isEnding())
                co_return;
            // Unlike _carryOutDeletes, an error keeps the whole folder's rows. Failed UIDs without
            // an error still lose their rows below.
            if (result.error) {
                logLine("mailbox",
                        QStringLiteral("queued deletes not carried out: ") + result.error->describe());
                continue; // kept for the next start
            }
            for (const qint64 uid : result.done + result.gone) {
                // For each done or gone UID, the first visible item with that UID, folder and
                // account email is removed.
                for (const UnifiedMailItem &item : m_controller.visibleItems()) {
                    if (item.message().message().uid == uid &&
                        item.folderPath().compare(it.key(), Qt::CaseInsensitive) == 0 &&
                        item.accountEmail().compare(account.email, Qt::CaseInsensitive) == 0) {
                        m_controller.removeVisibleItem(item);
                        break;
                    }
                }
            }
            // The store is fetched again because the session may have ended during the move.
            SqliteMailLocalStore *current = _storeOf(mail);
            if (!current)
                co_return;
            try {
                co_await current->deletePendingOperations(ids);
            } catch (...) {
                logLine("mailbox", QStringLiteral("queued deletes not removed: ") +
                                       errorLogTextOf(std::current_exception()));
            }
        }
    }
}
