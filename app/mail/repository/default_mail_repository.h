#pragma once

#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_repository.h"
#include "mail/repository/work_in_flight.h"
#include "mail/store/sqlite/mail_local_store.h"

#include <chrono>

// The cache-first repository: the local store in front of the IMAP service. It keeps no state of its own;
// everything lives in the store. Both the service and the store must outlive it, and it must outlive
// every operation started on it (workInFlight() says when none is left).
class DefaultMailRepository : public MailRepository {
public:
    static constexpr std::chrono::milliseconds firstLoadLimit{65000};

    DefaultMailRepository(ImapMailService &imap, MailLocalStore &store,
                          std::chrono::milliseconds firstLoadTimeLimit = firstLoadLimit);

    QCoro::Task<std::optional<MailboxLoadResult>> loadCachedInitialMailbox(StoredAccount account) override;
    QCoro::Task<MailboxLoadResult> loadInitialMailbox(StoredAccount account) override;
    QCoro::Task<QList<MailMessageItem>> loadCachedFolder(StoredAccount account, MailFolderItem folder,
                                                         qint64 offset = 0) override;
    QCoro::Task<MailMessagePage> loadFolderPage(StoredAccount account, MailFolderItem folder,
                                                int page) override;
    QCoro::Task<QList<MailMessageItem>> _syncFolder(StoredAccount account, MailFolderItem folder) override;
    QCoro::Task<MailMessageItem> fetchFullMessage(StoredAccount account, MailFolderItem folder,
                                                  MailMessageItem item) override;

    // The public operations under way (each holds a token until it returns).
    WorkInFlight &workInFlight() { return m_work; }

    QCoro::Task<void> _cacheMailbox(StoredAccount account, MailboxLoadResult result);
    QCoro::Task<void> _saveSyncState(StoredAccount account, MailFolderItem folder,
                                     QList<MailMessageItem> messages);
    QCoro::Task<void> _saveDeltaMessages(StoredAccount account, MailFolderItem folder,
                                         QList<MailMessageItem> items);
    // The merge of _saveDeltaMessages on rows already made from fetched items.
    QCoro::Task<void> _mergeIntoCache(StoredAccount account, MailFolderItem folder,
                                      QList<CachedMailMessage> fresh);
    QCoro::Task<void> _reconcileUidWindow(StoredAccount account, MailFolderItem folder,
                                          FolderSyncResult result);

private:
    ImapMailService &m_imap;
    MailLocalStore &m_store;
    std::chrono::milliseconds m_firstLoadLimit;
    WorkInFlight m_work;
};
