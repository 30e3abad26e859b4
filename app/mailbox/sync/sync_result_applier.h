#pragma once

#include "foundation/storage/stored_mail_notification.h"
#include "mail/sync/background/background_sync_result.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class AccountMailboxes;
class LocalMarks;
class MailboxViews;
class UnreadCounts;

// Applies one account's background refresh to the mailbox: messages of blocked senders go to Junk, local
// seen changes win over the result, new mail is found against the per-account baseline of notification keys
// (kept in the history, at most 200), the folders and the inbox's first page are stored (older pages stay),
// the unread count and paging follow, and the list changes when it shows that inbox. What the desktop
// notifications must do (dismiss the seen, show the new) is handed back. Lives on the UI thread.
class SyncResultApplier {
public:
    using Clock = std::function<QDateTime()>;
    // Moves a message of a blocked sender to the account's Junk folder.
    using MoveToJunk = std::function<QCoro::Task<void>(StoredAccount, MailFolderItem, MailMessageItem)>;
    // Stores the notification history.
    using SaveHistory = std::function<QCoro::Task<void>(QList<StoredMailNotification>)>;

    // Every reference must outlive the applier.
    SyncResultApplier(AccountMailboxes &mailboxes, UnreadCounts &counts, LocalMarks &marks,
                      MailboxViews &views, MoveToJunk moveToJunk, SaveHistory saveHistory, Clock clock = {});

    // What the notifications must do after a result.
    struct Applied {
        QStringList seenKeys;                  // notification keys of seen messages, each once
        QList<StoredMailNotification> newMail; // newest first; also at the top of the history
    };
    Applied apply(const BackgroundSyncResult &result);

    // Addresses (trimmed, lower case) whose messages never reach the lists.
    const QSet<QString> &blockedSenders() const { return m_blocked; }
    void setBlockedSenders(QSet<QString> blocked) { m_blocked = std::move(blocked); }

    // Notification history, newest first, at most 200.
    const QList<StoredMailNotification> &history() const { return m_history; }
    void setHistory(QList<StoredMailNotification> history) { m_history = std::move(history); }

    // The messages loaded now never notify: every account's baseline becomes its loaded inbox.
    void seedBaseline(const QList<StoredAccount> &accounts);
    bool isBaselineSeeded() const { return m_baselineSeeded; }
    void forget(const QString &address);

private:
    QList<MailMessageItem> _withoutBlockedSenders(const BackgroundSyncResult &result);
    static QCoro::Task<void> _moveToJunk(MoveToJunk move, StoredAccount account, MailFolderItem inbox,
                                         MailMessageItem message);
    static QCoro::Task<void> _saveHistory(SaveHistory save, QList<StoredMailNotification> history);
    QDateTime _now() const;

    AccountMailboxes &m_mailboxes;
    UnreadCounts &m_counts;
    LocalMarks &m_marks;
    MailboxViews &m_views;
    MoveToJunk m_moveToJunk;
    SaveHistory m_saveHistory;
    Clock m_clock;
    QSet<QString> m_blocked;
    QList<StoredMailNotification> m_history;
    QHash<QString, QSet<QString>> m_baseline; // by lower-case address
    bool m_baselineSeeded = false;
};
