#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mailbox/views/account_mailboxes.h"

#include <QHash>
#include <QList>
#include <QString>

// The unread count of each account (addresses compared ignoring case): set from the inbox's counter when a
// folder list arrives, changed by the user's actions, and until then the unseen loaded inbox messages.
class UnreadCounts {
public:
    explicit UnreadCounts(const AccountMailboxes &mailboxes) : m_mailboxes(mailboxes) {}

    int of(const QString &address) const;
    int total(const QList<StoredAccount> &accounts) const;
    // The larger of the unseen loaded inbox messages and the inbox counter of these folders.
    void refreshFromFolders(const QString &address, const QList<MailFolderItem> &folders);
    // Changes the count by delta, never below 0.
    void adjust(const QString &address, int delta);
    void forget(const QString &address);

private:
    const AccountMailboxes &m_mailboxes;
    QHash<QString, int> m_byAccount; // by lower-case address
};
