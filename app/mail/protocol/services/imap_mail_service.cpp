#include "mail/protocol/services/imap_mail_service.h"

#include "foundation/localization.h"
#include "mail/protocol/services/folder_sync_chunks.h"
#include "mail/protocol/services/imap_mail_operations.h"
#include "mail/protocol/services/imap_search_criteria.h"
#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/mail_worker_pool.h"

namespace {

// Validates the account, runs the blocking work on the mail pool and turns its failure into the
// service's exception, in the language current when it is reported.
template <typename T, typename F> QCoro::Task<T> runImap(StoredAccount account, F work)
{
    ImapMailService::_validateAccount(account);
    try {
        T result = co_await runMailWorker<T>(std::move(work));
        co_return result;
    } catch (const MailFailure &failure) {
        throw ImapMailException(failure.text());
    }
}

template <typename F> QCoro::Task<void> runImapAction(StoredAccount account, F work)
{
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
        throw ImapMailException(
            AppText::tr(QStringLiteral("Add this account again to save its IMAP settings."),
                        QStringLiteral("Kjo llogari duhet shtuar përsëri që të ruhet "
                                       "konfigurimi IMAP.")));
    }
}

ImapMailOperations ImapMailService::_operations(const StoredAccount &account) const
{
    MailServerSettings settings = MailServerSettings::imapOf(account, m_extraCaFile);
    settings.responseTimeoutSeconds = m_timeouts.response;
    return ImapMailOperations(settings, m_timeouts);
}

QString ImapMailService::messageGoneText()
{
    return AppText::tr(QStringLiteral("The email is no longer in the selected folder."),
                       QStringLiteral("Email-i nuk u gjet më në folderin e zgjedhur."));
}

QCoro::Task<MailboxLoadResult> ImapMailService::loadInitialMailbox(StoredAccount account)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations] { return operations.loadInitialMailbox(); };
    return runImap<MailboxLoadResult>(std::move(account), std::move(work));
}

QCoro::Task<QList<MailMessageItem>> ImapMailService::loadFolder(StoredAccount account, MailFolderItem folder)
{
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
    auto work = [operations, folder] { return operations.loadSearch(folder, QByteArrayLiteral("UNSEEN")); };
    return runImap<QList<MailMessageItem>>(std::move(account), std::move(work));
}

QCoro::Task<QList<MailMessageItem>> ImapMailService::loadFlaggedMessages(StoredAccount account,
                                                                         MailFolderItem folder)
{
    const ImapMailOperations operations = _operations(account);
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
        operations.syncFolderInChunks(folder, lastUid, storedUidValidity, [&chunks](FolderSyncResult piece) {
            return chunks->push(std::move(piece));
        });
    };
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
    const std::optional<ImapTextSearch> search = imapTextCriteria(text);
    auto work = [operations, folders, search] {
        return search ? operations.searchMail(folders, *search) : QList<MailSearchHit>();
    };
    return runImap<QList<MailSearchHit>>(std::move(account), std::move(work));
}

QCoro::Task<void> ImapMailService::_storeFlag(StoredAccount account, MailFolderItem folder,
                                              MimeMessage message, QString flag, bool add, bool verify,
                                              QString englishPrefix, QString albanianPrefix)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [=] {
        operations.storeFlag(folder, message, flag, add, verify, englishPrefix, albanianPrefix);
    };
    return runImapAction(std::move(account), std::move(work));
}

QCoro::Task<void> ImapMailService::setFlagged(StoredAccount account, MailFolderItem folder,
                                              MimeMessage message, bool flagged)
{
    const QString english =
        flagged ? QStringLiteral("Could not add the star") : QStringLiteral("Could not remove the star");
    const QString albanian = flagged ? QStringLiteral("Nuk u shtua ylli") : QStringLiteral("Nuk u hoq ylli");
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Flagged"),
                      flagged, true, english, albanian);
}

QCoro::Task<void> ImapMailService::markSeen(StoredAccount account, MailFolderItem folder, MimeMessage message)
{
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Seen"),
                      true, true, QStringLiteral("Could not mark as read"),
                      QStringLiteral("Nuk u shënua si i lexuar"));
}

QCoro::Task<void> ImapMailService::markUnseen(StoredAccount account, MailFolderItem folder,
                                              MimeMessage message)
{
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Seen"),
                      false, true, QStringLiteral("Could not mark as unread"),
                      QStringLiteral("Nuk u shënua si i palexuar"));
}

QCoro::Task<void> ImapMailService::markAnswered(StoredAccount account, MailFolderItem folder,
                                                MimeMessage message)
{
    const QString prefix = QStringLiteral("Nuk u ruajt statusi replied");
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("\\Answered"),
                      true, false, prefix, prefix);
}

QCoro::Task<void> ImapMailService::markForwarded(StoredAccount account, MailFolderItem folder,
                                                 MimeMessage message)
{
    const QString prefix = QStringLiteral("Nuk u ruajt statusi forwarded");
    return _storeFlag(std::move(account), std::move(folder), std::move(message), QStringLiteral("$Forwarded"),
                      true, false, prefix, prefix);
}

QCoro::Task<void> ImapMailService::moveToFolder(StoredAccount account, MailFolderItem sourceFolder,
                                                MimeMessage message, MailFolderItem targetFolder)
{
    const ImapMailOperations operations = _operations(account);
    auto work = [operations, sourceFolder, message, targetFolder] {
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
