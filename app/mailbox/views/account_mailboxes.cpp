#include "mailbox/views/account_mailboxes.h"

#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"

#include <algorithm>

namespace {

QString keyOf(const QString &address)
{
    return StoredAccount::identityOf(address);
}

} // namespace

QList<MailFolderItem> AccountMailboxes::folders(const QString &address) const
{
    return m_folders.value(keyOf(address));
}

void AccountMailboxes::setFolders(const QString &address, QList<MailFolderItem> folders)
{
    m_folders.insert(keyOf(address), std::move(folders));
}

std::optional<MailFolderItem> AccountMailboxes::inboxFolder(const QString &address) const
{
    return MailboxLists::inboxOf(folders(address));
}

QString AccountMailboxes::inboxPath(const QString &address) const
{
    const std::optional<MailFolderItem> inbox = inboxFolder(address);
    return inbox ? inbox->path() : QStringLiteral("INBOX");
}

std::optional<MailFolderItem> AccountMailboxes::folder(const QString &address, const QString &path) const
{
    for (const MailFolderItem &folder : m_folders.value(keyOf(address))) {
        if (folder.path().compare(path, Qt::CaseInsensitive) == 0)
            return folder;
    }
    return std::nullopt;
}

bool AccountMailboxes::isInboxItem(const UnifiedMailItem &item) const
{
    const std::optional<MailFolderItem> known = folder(item.accountEmail(), item.folderPath());
    return known ? known->isInbox()
                 : item.folderPath().compare(QStringLiteral("INBOX"), Qt::CaseInsensitive) == 0;
}

bool AccountMailboxes::hasInboxMessages(const QString &address) const
{
    return m_inboxMessages.contains(keyOf(address));
}

QList<MailMessageItem> AccountMailboxes::inboxMessages(const QString &address) const
{
    return m_inboxMessages.value(keyOf(address));
}

void AccountMailboxes::setInboxMessages(const QString &address, QList<MailMessageItem> messages)
{
    m_inboxMessages.insert(keyOf(address), std::move(messages));
}

void AccountMailboxes::appendInboxMessages(const QString &address, const QList<MailMessageItem> &messages)
{
    m_inboxMessages[keyOf(address)] += messages;
}

void AccountMailboxes::forgetInboxMessages(const QString &address)
{
    m_inboxMessages.remove(keyOf(address));
}

std::optional<MailMessageItem> AccountMailboxes::inboxMessage(const QString &address, qint64 uid) const
{
    for (const MailMessageItem &message : m_inboxMessages.value(keyOf(address))) {
        if (message.message().uid == uid)
            return message;
    }
    return std::nullopt;
}

void AccountMailboxes::replaceInboxMessage(const QString &address, qint64 uid, const MailMessageItem &message)
{
    const auto loaded = m_inboxMessages.find(keyOf(address));
    if (loaded == m_inboxMessages.end())
        return;
    for (MailMessageItem &entry : *loaded) {
        if (entry.message().uid == uid)
            entry = message;
    }
}

std::optional<MailMessageItem> AccountMailboxes::takeInboxMessage(const QString &address, qint64 uid)
{
    const auto loaded = m_inboxMessages.find(keyOf(address));
    if (loaded == m_inboxMessages.end())
        return std::nullopt;
    const auto it = std::find_if(loaded->begin(), loaded->end(),
                                 [&](const MailMessageItem &m) { return m.message().uid == uid; });
    if (it == loaded->end())
        return std::nullopt;
    const MailMessageItem taken = *it;
    loaded->erase(it);
    return taken;
}

QStringList AccountMailboxes::addresses() const
{
    QStringList keys = m_folders.keys();
    for (const QString &key : m_inboxMessages.keys()) {
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

void AccountMailboxes::drop(const QString &address)
{
    const QString key = keyOf(address);
    m_folders.remove(key);
    m_inboxMessages.remove(key);
}

void AccountMailboxes::firstPageLoaded(const QString &mailboxKey, int count)
{
    m_nextPage.insert(mailboxKey, 2);
    m_hasMore.insert(mailboxKey, count > pageSize - 1);
}

void AccountMailboxes::pageLoaded(const QString &mailboxKey, int page, bool hasMore)
{
    m_nextPage.insert(mailboxKey, page + 1);
    m_hasMore.insert(mailboxKey, hasMore);
}

bool AccountMailboxes::anyInboxHasMore(const QList<StoredAccount> &accounts) const
{
    for (const StoredAccount &account : accounts) {
        const std::optional<MailFolderItem> inbox = inboxFolder(account.email);
        if (inbox && hasMore(MailboxKeys::mailboxKey(account.email, inbox->path())))
            return true;
    }
    return false;
}

QList<UnifiedMailItem> AccountMailboxes::inboxItems(const QString &address,
                                                    const QList<MailMessageItem> &messages) const
{
    return MailboxLists::itemsFor(address, inboxPath(address), messages);
}

QList<UnifiedMailItem> AccountMailboxes::allInboxItems(const QList<StoredAccount> &accounts) const
{
    QList<UnifiedMailItem> items;
    for (const StoredAccount &account : accounts)
        items += inboxItems(account.email, inboxMessages(account.email));
    return items;
}
