/*
 * Provides the asynchronous front of the IMAP operations. Each call builds an ImapMailOperations
 * from the account's IMAP settings, the extra CA file and the timeouts. A lambda holding copies of
 * it and of the arguments then goes to runImap, which checks the account and runs the lambda on
 * the mail worker pool. A MailFailure from the worker comes back as ImapMailException. Calls with
 * no result go through runImapAction, and the chunked sync finishes its FolderSyncChunks whether
 * it succeeds or fails.
 */
#include "mail/protocol/services/imap_mail_service.h"

#include "mail/protocol/services/folder_sync_chunks.h"
#include "mail/protocol/services/imap_mail_operations.h"
#include "mail/protocol/services/imap_search_criteria.h"
#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/mail_worker_pool.h"

namespace {

// Validates the account, runs the blocking work on the mail pool and turns its failure into the
// service's exception.
template <typename T, typename F> QCoro::Task<T> runImap(StoredAccount account, F work)
{
    // This check comes before any work reaches the pool, and its ImapMailException is thrown
    // outside the try below, so it leaves unchanged.
    ImapMailService::_validateAccount(account);
    try {
        // Only MailFailure is converted; any other exception from the work passes through as it
        // is.
        T result = co_await runMailWorker<T>(std::move(work));
        co_return result;
    } catch (const MailFailure &failure) {
        throw ImapMailException(failure.error());
    }
}

template <typename F> QCoro::Task<void> runImapAction(StoredAccount account, F work)
{
    // The void work is wrapped to return a bool, so the single runImap<T> path also serves
    // actions.
    auto wrapped = [work = std::move(work)]() {
        work();
        return true;
    };
    co_await runImap<bool>(std::move(account), std::move(wrapped));
}

} // namespace

ImapMailService::ImapMailService(QString extraCaFile, ImapTimeouts timeouts)
    : m_extraCaFile(std::move(extraCaFile)), m_timeouts(timeouts)
{}

void ImapMailService::_validateAccount(const StoredAccount &account)
{
    if (!account.hasMailboxCredentials()) {
        throw ImapMailException(MailError::of(MailError::Kind::accountIncomplete));
    }
}

ImapMailOperations ImapMailService::_operations(const StoredAccount &account) const
{
    MailServerSettings settings = MailServerSettings::imapOf(account, m_extraCaFile);
    // The connection's per-response wait is taken from the same timeouts as the operation steps.
    settings.responseTimeoutSeconds = m_timeouts.response;
    return ImapMailOperations(settings, m_timeouts);
}

QCoro::Task<MailboxLoadResult> ImapMailService::loadInitialMailbox(StoredAccount account)
{
    // The operations are built from `account` before it is moved into runImap. The lambda holds
    // its own copy, so the worker needs nothing from this frame.
    const ImapMailOperations operations = _operations(account);
    auto work = [operations] { return operations.loadInitialMailbox(); };
    return runImap<MailboxLoadResult>(std::move(account), std::move(work));
}

QCoro::Task<QList<MailMessageItem>> ImapMailService::loadFolder(StoredAccount account, MailFolderItem folder)
{
    // Loading a folder means loading its first page.
    return loadFolderPage(std::move(account), std::move(folder), 1);
}

QCoro::Task<QList<MailMessageItem>> ImapMailService::loadFolderPage(StoredAccount account,
                                                                    MailFolderItem folder, int page)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations, folder, page] { return operations.loadFolderPage(folder, page); };
    return runImap<QList<MailMessageItem>>(std::move(account), std::move(work));
}

QCoro::Task<FolderPageResult> ImapMailService::loadSelectedFolderPage(StoredAccount account,
                                                                      MailFolderItem folder, int page)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations, folder, page] { return operations.loadSelectedFolderPage(folder, page); };
    return runImap<FolderPageResult>(std::move(account), std::move(work));
}

QCoro::Task<QList<MailMessageItem>> ImapMailService::loadUnreadMessages(StoredAccount account,
                                                                        MailFolderItem folder)
{
    const ImapMailOperations operations = _operations(account);
    // The IMAP search key UNSEEN selects unread messages.
    auto work = [operations, folder] { return operations.loadSearch(folder, QByteArrayLiteral("UNSEEN")); };
    return runImap<QList<MailMessageItem>>(std::move(account), std::move(work));
}

QCoro::Task<QList<MailMessageItem>> ImapMailService::loadFlaggedMessages(StoredAccount account,
                                                                         MailFolderItem folder)
{
    const ImapMailOperations operations = _operations(account);
    // The IMAP search key FLAGGED selects starred messages.
    auto work = [operations, folder] { return operations.loadSearch(folder, QByteArrayLiteral("FLAGGED")); };
    return runImap<QList<MailMessageItem>>(std::move(account), std::move(work));
}

QCoro::Task<FolderSyncResult> ImapMailService::syncFolder(StoredAccount account, MailFolderItem folder,
                                                          qint64 lastUid,
                                                          std::optional<qint64> storedUidValidity)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations, folder, lastUid, storedUidValidity] {
        return operations.syncFolder(folder, lastUid, storedUidValidity);
    };
    return runImap<FolderSyncResult>(std::move(account), std::move(work));
}

QCoro::Task<void> ImapMailService::syncFolderInChunks(StoredAccount account, MailFolderItem folder,
                                                      qint64 lastUid, std::optional<qint64> storedUidValidity,
                                                      std::shared_ptr<FolderSyncChunks> chunks)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations, folder, lastUid, storedUidValidity, chunks] {
        // Each piece is pushed into `chunks`, and push's result decides whether the sync goes on.
        operations.syncFolderInChunks(folder, lastUid, storedUidValidity, [&chunks](FolderSyncResult piece) {
            return chunks->push(std::move(piece));
        });
    };
    // The failure is held so that finish() runs on every path before the error is rethrown.
    std::exception_ptr failure;
    try {
        co_await runImapAction(std::move(account), std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    chunks->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<MailMessageItem> ImapMailService::fetchFullMessage(StoredAccount account, MailFolderItem folder,
                                                               MailMessageItem item)
{
    const ImapMailOperations operations = _operations(account);
    // An item with neither a UID nor a sequence id is returned as is, and fetchFullMessage is not
    // called for it.
    const bool identified = item.message().uid || item.message().sequenceId;
    auto work = [operations, folder, item, identified] {
        return identified ? operations.fetchFullMessage(folder, item) : item;
    };
    return runImap<MailMessageItem>(std::move(account), std::move(work));
}

QCoro::Task<QList<MailSearchHit>> ImapMailService::searchMail(StoredAccount account,
                                                              QList<MailFolderItem> folders, QString text)
{
    const ImapMailOperations operations = _operations(account);
    // When the text yields no criteria, the search returns no hits without connecting.
    const std::optional<ImapTextSearch> search = imapTextCriteria(text);
    auto work = [operations, folders, search] {
        return search ? operations.searchMail(folders, *search) : QList<MailSearchHit>();
    };
    return runImap<QList<MailSearchHit>>(std::move(account), std::move(work));
}

QCoro::Task<void> ImapMailService::_storeFlag(StoredAccount account, MailFolderItem folder,
                                              MimeMessage message, QString flag, bool add, bool verify,
                                              MailError::Action failedAction)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [=] { operations.storeFlag(folder, message, flag, add, verify, failedAction); };
    return runImapAction(std::move(account), std::move(work));
}

QCoro::Task<void> ImapMailService::setFlagged(StoredAccount account, MailFolderItem folder,
                                              MimeMessage message, bool flagged)
{
    // Star changes, like read changes, use verify = true, so the message is fetched afresh before
    // its flag is stored.
    const MailError::Action action = flagged ? MailError::Action::addStar : MailError::Action::removeStar;
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Flagged"),
                      flagged, true, action);
}

QCoro::Task<void> ImapMailService::markSeen(StoredAccount account, MailFolderItem folder, MimeMessage message)
{
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Seen"),
                      true, true, MailError::Action::markRead);
}

QCoro::Task<void> ImapMailService::markUnseen(StoredAccount account, MailFolderItem folder,
                                              MimeMessage message)
{
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Seen"),
                      false, true, MailError::Action::markUnread);
}

QCoro::Task<void> ImapMailService::markAnswered(StoredAccount account, MailFolderItem folder,
                                                MimeMessage message)
{
    // Answered and forwarded flags are stored straight on the given id, skipping the fetch that
    // star and read changes use.
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Answered"),
                      true, false, MailError::Action::saveAnswered);
}

QCoro::Task<void> ImapMailService::markForwarded(StoredAccount account, MailFolderItem folder,
                                                 MimeMessage message)
{
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("$Forwarded"),
                      true, false, MailError::Action::saveForwarded);
}

QCoro::Task<void> ImapMailService::moveToFolder(StoredAccount account, MailFolderItem sourceFolder,
                                                MimeMessage message, MailFolderItem targetFolder)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations, sourceFolder, message, targetFolder] {
        // The target folder is passed on by path only.
        operations.moveToFolder(sourceFolder, message, targetFolder.path());
    };
    return runImapAction(std::move(account), std::move(work));
}

QCoro::Task<void> ImapMailService::moveToFlag(StoredAccount account, MailFolderItem sourceFolder,
                                              MimeMessage message, MailboxFlag role)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations, sourceFolder, message, role] {
        operations.moveToRole(sourceFolder, message, role);
    };
    return runImapAction(std::move(account), std::move(work));
}
