#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/services/imap_results.h"
#include "mail/store/records/mail_message_page.h"

#include <QCoroTask>
#include <QList>
#include <optional>

// Where the mailbox views get their messages: the cache-first repository while the mail cache is open,
// else the IMAP service directly (RepositoryMailboxSource). Failures are thrown as the services throw them.
class MailboxSource {
public:
    virtual ~MailboxSource() = default;

    // Whether a cache stands in front of the server (then views show cached pages first).
    virtual bool hasCache() const = 0;
    // The account's cached folders and first inbox page; absent when nothing is cached or there is no cache.
    virtual QCoro::Task<std::optional<MailboxLoadResult>> cachedInbox(StoredAccount account) = 0;
    // The account's folders and first inbox page from the server.
    virtual QCoro::Task<MailboxLoadResult> initialMailbox(StoredAccount account) = 0;
    // The folder's cached first page; empty when there is no cache.
    virtual QCoro::Task<QList<MailMessageItem>> cachedFolder(StoredAccount account,
                                                             MailFolderItem folder) = 0;
    // The folder brought up to date: its first page.
    virtual QCoro::Task<QList<MailMessageItem>> folderFirstPage(StoredAccount account,
                                                                MailFolderItem folder) = 0;
    // Page `page` (counted from 1) of the folder.
    virtual QCoro::Task<MailMessagePage> folderPage(StoredAccount account, MailFolderItem folder,
                                                    int page) = 0;
    // The unseen, or flagged, messages of the inbox on the server.
    virtual QCoro::Task<QList<MailMessageItem>> unreadMessages(StoredAccount account,
                                                               MailFolderItem inbox) = 0;
    virtual QCoro::Task<QList<MailMessageItem>> flaggedMessages(StoredAccount account,
                                                                MailFolderItem inbox) = 0;
};
