#pragma once

#include "foundation/account/stored_account.h"
#include "foundation/storage/swipe_action.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mailbox.h"
#include "mail/protocol/services/imap_bulk_result.h"
#include "mailbox/actions/delete_undo_window.h"
#include "mailbox/actions/message_action_notice.h"
#include "mailbox/unified_mail_item.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class MailSession;
class MailboxController;
class SessionStore;
class SqliteMailLocalStore;

// What the mailbox screen does to messages: read/unread and flag (shown at once, rolled back when the server
// refuses), archive, spam and moves (the list changes after the server answered), delete with its undo
// window (DeleteUndoWindow; every waiting delete is also queued in the offline store's pending operations,
// so a delete the program could not finish is carried out at the next start), pin, snooze and block sender
// (local, through the session store). Actions on many messages go to the server as UID sets, one per
// account and folder (ImapMailService::storeFlags / moveMessages / moveMessagesToRole). Failures become
// MessageActionNotice values (notice), never words. The controller and the session store must outlive it;
// work for the server that goes on after it (deletes carried out when the screen goes) holds only the mail
// session, and only while it has not ended. Lives on the UI thread. Single actions in message_actions.cpp,
// actions on many messages in message_actions_bulk.cpp, deletes in message_actions_delete.cpp.
class MessageActions : public QObject {
    Q_OBJECT
public:
    MessageActions(MailboxController &controller, SessionStore &session, MailSession &mail,
                   std::chrono::milliseconds undoDuration = DeleteUndoWindow::defaultDuration,
                   QObject *parent = nullptr);
    ~MessageActions() override;

    // ---- one message ----------------------------------------------------------------------------------

    // One swipe action. move, snooze and blockSender ask the screen first (chooseFolder, chooseSnooze,
    // confirmBlock); the others run. With showError a failure becomes a notice; true when it did not fail.
    QCoro::Task<bool> perform(UnifiedMailItem item, SwipeAction action, bool showError = true);
    // Read / unread at once in the list and the counts, then on the server; rolled back on a failure,
    // which is rethrown. Nothing (no server call) when the message is already in that state.
    QCoro::Task<void> setSeen(UnifiedMailItem item, bool seen);
    QCoro::Task<void> toggleFlag(UnifiedMailItem item);
    // Archive (archive), spam (junk): moved on the server, then taken out of the list.
    QCoro::Task<void> moveToRole(UnifiedMailItem item, MailboxFlag role);
    QCoro::Task<void> moveToFolder(UnifiedMailItem item, MailFolderItem target);
    // The folders a message may be moved to: the account's selectable folders except its own.
    QList<MailFolderItem> moveTargets(const UnifiedMailItem &item) const;
    void togglePinned(const UnifiedMailItem &item);
    void snooze(const UnifiedMailItem &item, const QDateTime &wake);
    // The sender's address as blocking uses it (trimmed, lower case); empty when it has no at sign.
    static QString blockAddress(const UnifiedMailItem &item);
    // After the user confirmed: the sender is blocked, the message goes to Junk (unless it is there).
    QCoro::Task<void> blockSender(UnifiedMailItem item);

    // ---- the reading pane's open message ---------------------------------------------------------------

    // Archive or trash without undo; a message already gone from its folder leaves the list quietly.
    QCoro::Task<void> moveOpenItem(MailboxFlag role);
    // Unread after the server's answer (no optimistic step).
    QCoro::Task<void> markOpenUnread();

    // ---- many messages (the selection toolbar) ---------------------------------------------------------

    // Archive, spam, mark read, mark unread of the items, one UID set per account and folder; then one
    // notice with the updated and failed counts. delete_ schedules one batch.
    QCoro::Task<void> runBulk(QList<UnifiedMailItem> items, SwipeAction action);
    // Flag or unflag the items whose flag differs; failures are rolled back, no notice.
    QCoro::Task<void> bulkSetFlag(QList<UnifiedMailItem> items, bool flagged);
    // Whether the items share one account and folder (a bulk move needs it).
    static bool shareFolder(const QList<UnifiedMailItem> &items);
    QCoro::Task<void> bulkMove(QList<UnifiedMailItem> items, MailFolderItem target);

    // ---- deletes ---------------------------------------------------------------------------------------

    // Takes the items out of the list and the cache at once and starts one undo batch (notice deleted).
    void scheduleDelete(QList<UnifiedMailItem> items);
    // Brings the batch's items back (list, loaded inbox, counts, cache); nothing after its time ran out.
    void undoDelete(int batch);
    DeleteUndoWindow &undoWindow() { return m_undo; }
    // The screen goes (lock, sign-out, quit): every delete still waiting is carried out now. The queued
    // rows stay until the server answered, so a program that ends meanwhile finishes them next start.
    void flushPendingDeletes();
    // At start: the deletes a previous run queued and never finished are carried out.
    QCoro::Task<void> finishQueuedDeletes();

signals:
    void notice(const MessageActionNotice &notice);
    // The screen asks the user; the answer comes back through moveToFolder / bulkMove, snooze, blockSender.
    void chooseFolder(const QList<UnifiedMailItem> &items);
    void chooseSnooze(const UnifiedMailItem &item);
    void confirmBlock(const UnifiedMailItem &item, const QString &address);
    // A batch of deletes went to the server (tests and the undo bar wait on it).
    void deletesCarriedOut(int batch, const ImapBulkResult &result);

private:
    struct Resolved {
        StoredAccount account;
        MailFolderItem folder;
    };
    std::optional<Resolved> _resolve(const UnifiedMailItem &item) const;
    void _updateItemStatus(const UnifiedMailItem &item, std::optional<bool> seen,
                           std::optional<bool> flagged);
    void _applySeen(const UnifiedMailItem &item, const QString &folderPath, bool seen);
    // One group's items by UID; items without a UID are left out.
    struct Group {
        Resolved where;
        QList<UnifiedMailItem> items;
        QList<qint64> uids() const;
        QList<UnifiedMailItem> withUids(const QList<qint64> &uids) const;
    };
    QList<Group> _groups(const QList<UnifiedMailItem> &items) const;
    // Moves the items to Trash, one UID set per account and folder, then drops their queued rows; touches
    // nothing of this object (it runs on after the screen went).
    static QCoro::Task<ImapBulkResult> _carryOutDeletes(QPointer<MailSession> mail, QList<Group> groups);
    void _deletesExpired(int batch, const QList<UnifiedMailItem> &items);
    static SqliteMailLocalStore *_storeOf(MailSession *mail);
    QCoro::Task<void> _queueDeletes(QList<UnifiedMailItem> items, int batch);
    QCoro::Task<void> _forgetQueued(QStringList ids);
    static QString _queuedId(const UnifiedMailItem &item);

    MailboxController &m_controller;
    SessionStore &m_session;
    QPointer<MailSession> m_mail;
    DeleteUndoWindow m_undo;
    // Cleared on destruction: coroutines check it after each await before touching this object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
