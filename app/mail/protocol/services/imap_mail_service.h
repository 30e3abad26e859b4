#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/records/mime_message.h"
#include "mail/protocol/services/imap_bulk_result.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/protocol/services/imap_results.h"
#include "mail/protocol/services/imap_timeouts.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class FolderSyncChunks;
class ImapMailOperations;

// Reads mail over IMAP. Stateless: every operation opens its own connection from the account, works on a
// worker thread and always disconnects. Awaited on the UI thread; the only error it lets out is
// ImapMailException, carrying the failure as a MailError.
class ImapMailService {
public:
    // extraCaFile: a PEM file trusted beside the system store (AppConfig::extraCaCerts).
    explicit ImapMailService(QString extraCaFile = {}, ImapTimeouts timeouts = {});

    QCoro::Task<MailboxLoadResult> loadInitialMailbox(StoredAccount account);
    QCoro::Task<QList<MailMessageItem>> loadFolder(StoredAccount account, MailFolderItem folder);
    QCoro::Task<QList<MailMessageItem>> loadFolderPage(StoredAccount account, MailFolderItem folder,
                                                       int page);
    // The same page with the folder as its SELECT described it (for the sync state of a first sync).
    QCoro::Task<FolderPageResult> loadSelectedFolderPage(StoredAccount account, MailFolderItem folder,
                                                         int page);
    QCoro::Task<QList<MailMessageItem>> loadUnreadMessages(StoredAccount account, MailFolderItem folder);
    QCoro::Task<QList<MailMessageItem>> loadFlaggedMessages(StoredAccount account, MailFolderItem folder);
    QCoro::Task<FolderSyncResult> syncFolder(StoredAccount account, MailFolderItem folder, qint64 lastUid,
                                             std::optional<qint64> storedUidValidity);
    // The same sync handed over in pieces while it runs (see FolderSyncChunks): the caller takes them from
    // `chunks` while awaiting this task, which ends after the last piece with the sync's failure, if any.
    // `chunks` is finished in every case.
    QCoro::Task<void> syncFolderInChunks(StoredAccount account, MailFolderItem folder, qint64 lastUid,
                                         std::optional<qint64> storedUidValidity,
                                         std::shared_ptr<FolderSyncChunks> chunks);
    QCoro::Task<MailMessageItem> fetchFullMessage(StoredAccount account, MailFolderItem folder,
                                                  MailMessageItem item);
    QCoro::Task<QList<MailSearchHit>> searchMail(StoredAccount account, QList<MailFolderItem> folders,
                                                 QString text);

    QCoro::Task<void> setFlagged(StoredAccount account, MailFolderItem folder, MimeMessage message,
                                 bool flagged);
    QCoro::Task<void> markSeen(StoredAccount account, MailFolderItem folder, MimeMessage message);
    QCoro::Task<void> markUnseen(StoredAccount account, MailFolderItem folder, MimeMessage message);
    QCoro::Task<void> markAnswered(StoredAccount account, MailFolderItem folder, MimeMessage message);
    QCoro::Task<void> markForwarded(StoredAccount account, MailFolderItem folder, MimeMessage message);
    QCoro::Task<void> moveToFolder(StoredAccount account, MailFolderItem sourceFolder, MimeMessage message,
                                   MailFolderItem targetFolder);
    QCoro::Task<void> moveToFlag(StoredAccount account, MailFolderItem sourceFolder, MimeMessage message,
                                 MailboxFlag role);

    // Changes of many messages of one folder, as UID sets on one connection (one UID STORE or UID MOVE per
    // chunk of 500, see ImapBulkOperations); imap_mail_service_bulk.cpp. A server failure ends the run and
    // is reported in the result with the UIDs it left undone; only an incomplete account throws.
    QCoro::Task<ImapBulkResult> storeFlags(StoredAccount account, MailFolderItem folder, QList<qint64> uids,
                                           QString flag, bool add);
    QCoro::Task<ImapBulkResult> moveMessages(StoredAccount account, MailFolderItem folder, QList<qint64> uids,
                                             MailFolderItem target);
    QCoro::Task<ImapBulkResult> moveMessagesToRole(StoredAccount account, MailFolderItem folder,
                                                   QList<qint64> uids, MailboxFlag role);

    ImapMailOperations _operations(const StoredAccount &account) const;
    static void _validateAccount(const StoredAccount &account);

private:
    QCoro::Task<void> _storeFlag(StoredAccount account, MailFolderItem folder, MimeMessage message,
                                 QString flag, bool add, bool verify, MailError::Action failedAction);

    QString m_extraCaFile;
    ImapTimeouts m_timeouts;
};
