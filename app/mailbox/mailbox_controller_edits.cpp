// What the message actions change in the mailbox beyond replacing and removing single items: items put back,
// local marks shown again, blocked senders, and the resolution of an item to its account and folder.
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_operations.h"
#include "mail/repository/mail_cache_rows.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mailbox/mailbox_controller.h"

namespace {

// Saves one account's rows to the cache store and swallows any failure, so a detached run of it
// never raises; restoreVisibleItems starts one of these per account.
QCoro::Task<void> writeBack(SqliteMailLocalStore *store, QList<CachedMailMessage> rows)
{
    try {
        co_await store->saveMessages(rows);
    } catch (...) {
        // The cache copy is only a convenience; the next sync brings the rows back.
    }
}

} // namespace

std::optional<StoredAccount> MailboxController::accountForItem(const UnifiedMailItem &item) const
{
    for (const StoredAccount &account : m_accounts) {
        if (account.email.compare(item.accountEmail(), Qt::CaseInsensitive) == 0)
            return account;
    }
    return std::nullopt;
}

std::optional<MailFolderItem> MailboxController::folderForItem(const UnifiedMailItem &item) const
{
    // An item whose account is unknown resolves to no folder, even when the mailboxes still list
    // folders for its address.
    if (!accountForItem(item))
        return std::nullopt;
    for (const MailFolderItem &folder : m_mailboxes.folders(item.accountEmail())) {
        if (folder.path().compare(item.folderPath(), Qt::CaseInsensitive) == 0)
            return folder;
    }
    return std::nullopt;
}

void MailboxController::restoreVisibleItems(const QList<UnifiedMailItem> &items)
{
    // A disposed controller or an empty list changes nothing, not even the views.
    if (m_disposed || items.isEmpty())
        return;
    m_views.restoreItems(items);
    QHash<QString, QList<CachedMailMessage>> rowsByAccount;
    for (const UnifiedMailItem &item : items) {
        const MailMessageItem &message = item.message();
        const std::optional<qint64> uid = message.message().uid;
        // Only inbox items with a UID go back into the in-memory inbox, and only when that inbox
        // is loaded and does not already hold the UID, so restoring the same item twice adds it
        // once; each such unseen message raises the account's unread count by one.
        if (uid && m_mailboxes.isInboxItem(item) && m_mailboxes.hasInboxMessages(item.accountEmail()) &&
            !m_mailboxes.inboxMessage(item.accountEmail(), *uid)) {
            QList<MailMessageItem> loaded = m_mailboxes.inboxMessages(item.accountEmail());
            loaded << message;
            m_mailboxes.setInboxMessages(item.accountEmail(), ImapMailOperations::sortedNewestFirst(loaded));
            if (!message.isSeen())
                adjustAccountUnread(item.accountEmail(), 1);
        }
        // Cache rows are grouped by account address so each account gets a single detached write;
        // items without a UID or a resolvable folder are restored on screen but not written to the
        // cache.
        const std::optional<MailFolderItem> folder = folderForItem(item);
        if (uid && folder) {
            rowsByAccount[item.accountEmail()] +=
                MailCacheRows::toCachedMessages(item.accountEmail(), *folder, {message}, now());
        }
    }
    // By here the views and in-memory inbox are already restored; without a local store only the
    // cache write is skipped.
    SqliteMailLocalStore *store = _localStore();
    if (!store)
        return;
    for (auto it = rowsByAccount.cbegin(); it != rowsByAccount.cend(); ++it)
        UncaughtErrors::runDetached(writeBack(store, it.value()));
}

void MailboxController::localMarksChanged()
{
    if (m_disposed)
        return;
    // Republishing makes the views show the changed local marks without reloading any messages.
    m_views.republish();
    emit preferencesChanged();
}

void MailboxController::setBlockedSenders(QSet<QString> senders)
{
    m_syncResults.setBlockedSenders(std::move(senders));
    emit preferencesChanged();
}
