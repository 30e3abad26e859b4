/*
 * Sends each load to the mail repository when the provider gives one, else to the IMAP service.
 * The provider is asked again on every call, so a cache that opens or closes between calls changes
 * where the next load goes. Cached reads give nothing without a repository instead of asking the
 * server. The unread and flagged lists always come from IMAP.
 */
#include "mailbox/views/repository_mailbox_source.h"

#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_repository.h"

// Nothing here touches the source after an await: the screen may be gone when the server answers.

RepositoryMailboxSource::RepositoryMailboxSource(RepositoryProvider repository, ImapMailService &imap)
    : m_repository(std::move(repository)), m_imap(imap)
{}

bool RepositoryMailboxSource::hasCache() const
{
    // True only when a provider is set and it gives a non-null repository right now.
    return m_repository && m_repository();
}

QCoro::Task<std::optional<MailboxLoadResult>> RepositoryMailboxSource::cachedInbox(StoredAccount account)
{
    // Without a repository this stays nullopt, which tells the caller there is no cache.
    std::optional<MailboxLoadResult> cached;
    if (MailRepository *repository = m_repository ? m_repository() : nullptr)
        cached = co_await repository->loadCachedInitialMailbox(account);
    co_return cached;
}

QCoro::Task<MailboxLoadResult> RepositoryMailboxSource::initialMailbox(StoredAccount account)
{
    if (MailRepository *repository = m_repository ? m_repository() : nullptr) {
        MailboxLoadResult result = co_await repository->loadInitialMailbox(account);
        co_return result;
    }
    MailboxLoadResult result = co_await m_imap.loadInitialMailbox(account);
    co_return result;
}

QCoro::Task<QList<MailMessageItem>> RepositoryMailboxSource::cachedFolder(StoredAccount account,
                                                                          MailFolderItem folder)
{
    // Without a repository the cached list stays empty rather than falling back to the server.
    QList<MailMessageItem> cached;
    if (MailRepository *repository = m_repository ? m_repository() : nullptr)
        cached = co_await repository->loadCachedFolder(account, folder, 0);
    co_return cached;
}

QCoro::Task<QList<MailMessageItem>> RepositoryMailboxSource::folderFirstPage(StoredAccount account,
                                                                             MailFolderItem folder)
{
    // With a repository the first page comes from its folder sync, so the cache is updated too;
    // otherwise from a plain IMAP load.
    QList<MailMessageItem> messages;
    if (MailRepository *repository = m_repository ? m_repository() : nullptr)
        messages = co_await repository->_syncFolder(account, folder);
    else
        messages = co_await m_imap.loadFolder(account, folder);
    co_return messages;
}

QCoro::Task<MailMessagePage> RepositoryMailboxSource::folderPage(StoredAccount account, MailFolderItem folder,
                                                                 int page)
{
    MailMessagePage result;
    if (MailRepository *repository = m_repository ? m_repository() : nullptr) {
        result = co_await repository->loadFolderPage(account, folder, page);
    } else {
        result.messages = co_await m_imap.loadFolderPage(account, folder, page);
        // IMAP gives no hasMore flag, so it is derived: a full page (at least pageSize messages)
        // counts as having more, and a page one message short does not.
        result.hasMore = result.messages.size() > MailRepository::pageSize - 1;
    }
    co_return result;
}

QCoro::Task<QList<MailMessageItem>> RepositoryMailboxSource::unreadMessages(StoredAccount account,
                                                                            MailFolderItem inbox)
{
    // Goes to IMAP even when a cache is open.
    QList<MailMessageItem> messages = co_await m_imap.loadUnreadMessages(account, inbox);
    co_return messages;
}

QCoro::Task<QList<MailMessageItem>> RepositoryMailboxSource::flaggedMessages(StoredAccount account,
                                                                             MailFolderItem inbox)
{
    QList<MailMessageItem> messages = co_await m_imap.loadFlaggedMessages(account, inbox);
    co_return messages;
}
