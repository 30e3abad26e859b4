#pragma once

#include "mailbox/views/mailbox_source.h"

#include <functional>

class ImapMailService;
class MailRepository;

// The mailbox source of a signed-in user: the repository when `repository` gives one (the mail cache is
// open), else the IMAP service. `imap` must outlive the source.
class RepositoryMailboxSource : public MailboxSource {
public:
    using RepositoryProvider = std::function<MailRepository *()>;

    RepositoryMailboxSource(RepositoryProvider repository, ImapMailService &imap);

    bool hasCache() const override;
    QCoro::Task<std::optional<MailboxLoadResult>> cachedInbox(StoredAccount account) override;
    QCoro::Task<MailboxLoadResult> initialMailbox(StoredAccount account) override;
    QCoro::Task<QList<MailMessageItem>> cachedFolder(StoredAccount account, MailFolderItem folder) override;
    QCoro::Task<QList<MailMessageItem>> folderFirstPage(StoredAccount account,
                                                        MailFolderItem folder) override;
    QCoro::Task<MailMessagePage> folderPage(StoredAccount account, MailFolderItem folder, int page) override;
    QCoro::Task<QList<MailMessageItem>> unreadMessages(StoredAccount account, MailFolderItem inbox) override;
    QCoro::Task<QList<MailMessageItem>> flaggedMessages(StoredAccount account, MailFolderItem inbox) override;

private:
    RepositoryProvider m_repository;
    ImapMailService &m_imap;
};
