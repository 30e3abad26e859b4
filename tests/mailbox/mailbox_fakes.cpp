#include "mailbox_fakes.h"

#include "mail_fixtures.h"

#include <QCoroSignal>
#include <stdexcept>

namespace MailboxFakes {

StoredAccount account(const QString &email)
{
    StoredAccount account;
    account.email = email;
    return account;
}

MailFolderItem folder(const QString &path, int unseen, bool noSelect)
{
    Mailbox mailbox;
    mailbox.path = path;
    mailbox.name = path;
    mailbox.messagesUnseen = unseen;
    if (noSelect)
        mailbox.flags |= MailboxFlag::noSelect;
    return MailFolderItem(mailbox);
}

QList<MailFolderItem> folders(int inboxUnseen)
{
    return {folder(QStringLiteral("INBOX"), inboxUnseen), folder(QStringLiteral("Archive")),
            folder(QStringLiteral("[Gmail]"), 0, true)};
}

QList<MailMessageItem> messages(qint64 first, int count, bool unseen)
{
    QList<MailMessageItem> list;
    for (int i = count - 1; i >= 0; --i) {
        MailFixtures::MessageFields fields;
        fields.uid = first + i;
        fields.receivedAt = MailFixtures::at(static_cast<int>(first + i));
        fields.seen = !unseen;
        list << MailFixtures::message(fields);
    }
    return list;
}

void Gate::open()
{
    m_open = true;
    emit opened();
}

void Source::addAccount(const StoredAccount &account, const QList<MailMessageItem> &inbox, bool cached)
{
    MailboxLoadResult result;
    result.folders = folders();
    result.inbox = result.folders.first();
    result.messages = inbox;
    serverInboxes.insert(account.identity(), result);
    if (cached)
        cachedInboxes.insert(account.identity(), result);
}

QCoro::Task<void> Source::_server(QString address)
{
    if (!gate.isOpen())
        co_await qCoro(&gate, &Gate::opened);
    if (offline.contains(address))
        throw std::runtime_error("offline");
}

QCoro::Task<std::optional<MailboxLoadResult>> Source::cachedInbox(StoredAccount account)
{
    calls << QStringLiteral("cachedInbox:") + account.identity();
    std::optional<MailboxLoadResult> found;
    if (cachedInboxes.contains(account.identity()))
        found = cachedInboxes.value(account.identity());
    co_return found;
}

QCoro::Task<MailboxLoadResult> Source::initialMailbox(StoredAccount account)
{
    calls << QStringLiteral("initialMailbox:") + account.identity();
    co_await _server(account.identity());
    MailboxLoadResult result = serverInboxes.value(account.identity());
    co_return result;
}

QCoro::Task<QList<MailMessageItem>> Source::cachedFolder(StoredAccount account, MailFolderItem folder)
{
    const QString key = account.identity() + QStringLiteral("::") + folder.path();
    calls << QStringLiteral("cachedFolder:") + key;
    QList<MailMessageItem> found = cachedFolders.value(key);
    co_return found;
}

QCoro::Task<QList<MailMessageItem>> Source::folderFirstPage(StoredAccount account, MailFolderItem folder)
{
    const QString key = account.identity() + QStringLiteral("::") + folder.path();
    calls << QStringLiteral("folderFirstPage:") + key;
    co_await _server(account.identity());
    QList<MailMessageItem> found = serverFolders.value(key);
    co_return found;
}

QCoro::Task<MailMessagePage> Source::folderPage(StoredAccount account, MailFolderItem folder, int page)
{
    const QString key = account.identity() + QStringLiteral("::") + folder.path() + QStringLiteral("::") +
                        QString::number(page);
    calls << QStringLiteral("folderPage:") + key;
    co_await _server(account.identity());
    MailMessagePage found = pages.value(key);
    co_return found;
}

QCoro::Task<QList<MailMessageItem>> Source::unreadMessages(StoredAccount account, MailFolderItem)
{
    calls << QStringLiteral("unread:") + account.identity();
    co_await _server(account.identity());
    QList<MailMessageItem> found = unread.value(account.identity());
    co_return found;
}

QCoro::Task<QList<MailMessageItem>> Source::flaggedMessages(StoredAccount account, MailFolderItem)
{
    calls << QStringLiteral("flagged:") + account.identity();
    co_await _server(account.identity());
    QList<MailMessageItem> found = flagged.value(account.identity());
    co_return found;
}

QList<StoredAccount> Accounts::rereadAccounts()
{
    ++rereads;
    if (!stored.isEmpty())
        list = stored;
    return list;
}

} // namespace MailboxFakes
