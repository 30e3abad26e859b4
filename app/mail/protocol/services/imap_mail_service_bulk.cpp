// The IMAP service's changes of many messages at once (see ImapBulkOperations).
#include "mail/protocol/services/imap_bulk_operations.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/mail_worker_pool.h"

namespace {

// Maps the flag of a bulk store to the action its failure is reported under. The comparison
// ignores case, so "\seen" counts as \Seen. Any other flag, such as \Answered, gets Action::none.
MailError::Action flagAction(const QString &flag, bool add)
{
    if (flag.compare(QLatin1String("\\Seen"), Qt::CaseInsensitive) == 0)
        return add ? MailError::Action::markRead : MailError::Action::markUnread;
    if (flag.compare(QLatin1String("\\Flagged"), Qt::CaseInsensitive) == 0)
        return add ? MailError::Action::addStar : MailError::Action::removeStar;
    return MailError::Action::none;
}

// Builds the bulk operations from the account's IMAP settings, taking the library's response
// time-out from the same timeouts that are handed to the operations.
ImapBulkOperations bulkOperations(const StoredAccount &account, const QString &extraCaFile,
                                  const ImapTimeouts &timeouts)
{
    MailServerSettings settings = MailServerSettings::imapOf(account, extraCaFile);
    settings.responseTimeoutSeconds = timeouts.response;
    return ImapBulkOperations(settings, timeouts);
}

} // namespace

QCoro::Task<ImapBulkResult> ImapMailService::storeFlags(StoredAccount account, MailFolderItem folder,
                                                        QList<qint64> uids, QString flag, bool add)
{
    // The account is checked before anything is built or queued for the worker; failures of the
    // server come back inside the ImapBulkResult instead.
    _validateAccount(account);
    const ImapBulkOperations operations = bulkOperations(account, m_extraCaFile, m_timeouts);
    const MailError::Action action = flagAction(flag, add);
    // Everything the lambda uses is captured by value, because it runs on a worker thread while
    // this coroutine is suspended. The action is worked out here, so the worker only passes it on.
    auto work = [operations, folder, uids, flag, add, action] {
        return operations.storeFlags(folder, uids, flag, add, action);
    };
    ImapBulkResult result = co_await runMailWorker<ImapBulkResult>(std::move(work));
    co_return result;
}

QCoro::Task<ImapBulkResult> ImapMailService::moveMessages(StoredAccount account, MailFolderItem folder,
                                                          QList<qint64> uids, MailFolderItem target)
{
    _validateAccount(account);
    const ImapBulkOperations operations = bulkOperations(account, m_extraCaFile, m_timeouts);
    // Only the target's path reaches the worker; the rest of the target item is not captured.
    const QString targetPath = target.path();
    auto work = [operations, folder, uids, targetPath] { return operations.move(folder, uids, targetPath); };
    ImapBulkResult result = co_await runMailWorker<ImapBulkResult>(std::move(work));
    co_return result;
}

QCoro::Task<ImapBulkResult> ImapMailService::moveMessagesToRole(StoredAccount account, MailFolderItem folder,
                                                                QList<qint64> uids, MailboxFlag role)
{
    _validateAccount(account);
    const ImapBulkOperations operations = bulkOperations(account, m_extraCaFile, m_timeouts);
    // The role is passed on as it stands; finding the folder that holds it is left to moveToRole
    // on the worker.
    auto work = [operations, folder, uids, role] { return operations.moveToRole(folder, uids, role); };
    ImapBulkResult result = co_await runMailWorker<ImapBulkResult>(std::move(work));
    co_return result;
}
