#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/services/imap_results.h"
#include "mail/store/records/mail_message_page.h"
#include "mail/sync/background/account_syncer.h"

#include <QCoroTask>
#include <QList>

#include <optional>

// The offline-first mail source of the mailbox screen and the background scheduler: the local cache in
// front of the mail server. An account is keyed by its email, a folder by its path.
class MailRepository : public AccountSyncer {
public:
    static constexpr int pageSize = 30;

    // The account's folders and first inbox page from the cache; absent when nothing is cached.
    virtual QCoro::Task<std::optional<MailboxLoadResult>> loadCachedInitialMailbox(StoredAccount account) = 0;
    // From the server (written to the cache); the cached mailbox when the server fails and one exists.
    QCoro::Task<MailboxLoadResult> loadInitialMailbox(StoredAccount account) override = 0;
    virtual QCoro::Task<QList<MailMessageItem>> loadCachedFolder(StoredAccount account, MailFolderItem folder,
                                                                 qint64 offset) = 0;
    // Page counted from 1.
    virtual QCoro::Task<MailMessagePage> loadFolderPage(StoredAccount account, MailFolderItem folder,
                                                        int page) = 0;
    // Brings the folder up to date incrementally and returns its first cached page.
    virtual QCoro::Task<QList<MailMessageItem>> _syncFolder(StoredAccount account, MailFolderItem folder) = 0;
    // The whole message: from the cache when its body is there, else from the server (then cached).
    virtual QCoro::Task<MailMessageItem> fetchFullMessage(StoredAccount account, MailFolderItem folder,
                                                          MailMessageItem item) = 0;
};
