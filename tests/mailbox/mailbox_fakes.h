#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mailbox/seams/mailbox_account_list.h"
#include "mailbox/views/mailbox_source.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

// Fakes for the mailbox's parts without a server: a mail source answering from tables, an account list,
// and a gate that holds server answers until it opens.
namespace MailboxFakes {

StoredAccount account(const QString &email);
// A folder; "INBOX" is the inbox. unseen is the server's counter.
MailFolderItem folder(const QString &path, int unseen = 0, bool noSelect = false);
// The account's folders: INBOX (with that counter), Archive and a noSelect "[Gmail]".
QList<MailFolderItem> folders(int inboxUnseen = 0);
// Messages with UIDs first..first+count-1, the higher the newer, unseen when `unseen`.
QList<MailMessageItem> messages(qint64 first, int count, bool unseen = false);

// Holds every server answer of a FakeMailboxSource until open() is called.
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void close() { m_open = false; }
    void open();

signals:
    void opened();

private:
    bool m_open = true;
};

// Answers from its tables; a server call for an address in `offline` throws. Keys are lower-case addresses,
// folders "address::path", pages "address::path::page". Every call is recorded in `calls` as
// "kind:address[:path[:page]]".
class Source : public MailboxSource {
public:
    bool cache = true;
    QHash<QString, MailboxLoadResult> cachedInboxes;
    QHash<QString, MailboxLoadResult> serverInboxes;
    QHash<QString, QList<MailMessageItem>> cachedFolders;
    QHash<QString, QList<MailMessageItem>> serverFolders;
    QHash<QString, MailMessagePage> pages;
    QHash<QString, QList<MailMessageItem>> unread;
    QHash<QString, QList<MailMessageItem>> flagged;
    QSet<QString> offline;
    QStringList calls;
    Gate gate; // open unless closed by the test

    bool hasCache() const override { return cache; }
    QCoro::Task<std::optional<MailboxLoadResult>> cachedInbox(StoredAccount account) override;
    QCoro::Task<MailboxLoadResult> initialMailbox(StoredAccount account) override;
    QCoro::Task<QList<MailMessageItem>> cachedFolder(StoredAccount account, MailFolderItem folder) override;
    QCoro::Task<QList<MailMessageItem>> folderFirstPage(StoredAccount account,
                                                        MailFolderItem folder) override;
    QCoro::Task<MailMessagePage> folderPage(StoredAccount account, MailFolderItem folder, int page) override;
    QCoro::Task<QList<MailMessageItem>> unreadMessages(StoredAccount account, MailFolderItem inbox) override;
    QCoro::Task<QList<MailMessageItem>> flaggedMessages(StoredAccount account, MailFolderItem inbox) override;

    // A whole account: the same folders and first page in the cache (when cached) and on the server.
    void addAccount(const StoredAccount &account, const QList<MailMessageItem> &inbox, bool cached = true);

private:
    // Waits for the gate, then throws when the account is offline.
    QCoro::Task<void> _server(QString address);
};

class Accounts : public MailboxAccountList {
public:
    QList<StoredAccount> list;
    QList<StoredAccount> stored; // what a reread finds
    int rereads = 0;

    QList<StoredAccount> currentAccounts() const override { return list; }
    QList<StoredAccount> rereadAccounts() override;
};

} // namespace MailboxFakes
