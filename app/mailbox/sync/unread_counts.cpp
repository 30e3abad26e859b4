#include "mailbox/sync/unread_counts.h"

#include "mailbox/mailbox_lists.h"

#include <algorithm>

int UnreadCounts::of(const QString &address) const
{
    const auto it = m_byAccount.constFind(StoredAccount::identityOf(address));
    if (it != m_byAccount.constEnd())
        return *it;
    return MailboxLists::unseenCount(m_mailboxes.inboxMessages(address));
}

int UnreadCounts::total(const QList<StoredAccount> &accounts) const
{
    int sum = 0;
    for (const StoredAccount &account : accounts)
        sum += of(account.email);
    return sum;
}

void UnreadCounts::refreshFromFolders(const QString &address, const QList<MailFolderItem> &folders)
{
    m_byAccount.insert(StoredAccount::identityOf(address),
                       MailboxLists::unreadFromFolders(m_mailboxes.inboxMessages(address), folders));
}

void UnreadCounts::adjust(const QString &address, int delta)
{
    m_byAccount.insert(StoredAccount::identityOf(address), std::max(0, of(address) + delta));
}

void UnreadCounts::forget(const QString &address)
{
    m_byAccount.remove(StoredAccount::identityOf(address));
}
