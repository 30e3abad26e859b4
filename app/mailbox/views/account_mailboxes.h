#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/unified_mail_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the mailbox holds of each account: its last known folder list, the inbox messages loaded so far
// (first page plus older pages) and the paging of every mailbox key (address::path, lower case). Addresses
// are compared ignoring case. A plain value: the views, the sync results and the message actions share one.
class AccountMailboxes {
public:
    // Page size of every list load; a page of more than pageSize - 1 messages means older ones may exist.
    static constexpr int pageSize = 30;

    QList<MailFolderItem> folders(const QString &address) const;
    void setFolders(const QString &address, QList<MailFolderItem> folders);
    // The account's inbox folder from its folder list; absent when not known.
    std::optional<MailFolderItem> inboxFolder(const QString &address) const;
    // The inbox folder's path, or "INBOX" when it is not known.
    QString inboxPath(const QString &address) const;
    // A folder of the account by path (ignoring case); absent when not listed.
    std::optional<MailFolderItem> folder(const QString &address, const QString &path) const;
    // Whether the item's folder is the account's inbox (by its flag, or "INBOX" when the folder is unknown).
    bool isInboxItem(const UnifiedMailItem &item) const;

    bool hasInboxMessages(const QString &address) const;
    QList<MailMessageItem> inboxMessages(const QString &address) const;
    void setInboxMessages(const QString &address, QList<MailMessageItem> messages);
    void appendInboxMessages(const QString &address, const QList<MailMessageItem> &messages);
    void forgetInboxMessages(const QString &address);
    // The loaded inbox message with this UID; absent when not loaded.
    std::optional<MailMessageItem> inboxMessage(const QString &address, qint64 uid) const;
    // Replaces every loaded inbox message with this UID.
    void replaceInboxMessage(const QString &address, qint64 uid, const MailMessageItem &message);
    // Takes the first loaded inbox message with this UID out and gives it; absent when there was none.
    std::optional<MailMessageItem> takeInboxMessage(const QString &address, qint64 uid);
    // Every address (lower case) with folders or inbox messages.
    QStringList addresses() const;
    // Forgets the account's folders and messages.
    void drop(const QString &address);

    // Next page number (2 when unknown) and has-more flag (false when unknown) of a mailbox key.
    int nextPage(const QString &mailboxKey) const { return m_nextPage.value(mailboxKey, 2); }
    bool hasMore(const QString &mailboxKey) const { return m_hasMore.value(mailboxKey, false); }
    bool knowsPaging(const QString &mailboxKey) const { return m_nextPage.contains(mailboxKey); }
    // A first page of `count` messages arrived: page 2 comes next, more when the page was full.
    void firstPageLoaded(const QString &mailboxKey, int count);
    // Page `page` arrived.
    void pageLoaded(const QString &mailboxKey, int page, bool hasMore);
    void setHasMore(const QString &mailboxKey, bool hasMore) { m_hasMore.insert(mailboxKey, hasMore); }
    // Whether the inbox of any of these accounts has older pages.
    bool anyInboxHasMore(const QList<StoredAccount> &accounts) const;

    // The account's messages as items of its inbox.
    QList<UnifiedMailItem> inboxItems(const QString &address, const QList<MailMessageItem> &messages) const;
    // Every loaded inbox message of these accounts as items, in account order.
    QList<UnifiedMailItem> allInboxItems(const QList<StoredAccount> &accounts) const;

private:
    QHash<QString, QList<MailFolderItem>> m_folders;        // by lower-case address
    QHash<QString, QList<MailMessageItem>> m_inboxMessages; // by lower-case address
    QHash<QString, int> m_nextPage;
    QHash<QString, bool> m_hasMore;
};
