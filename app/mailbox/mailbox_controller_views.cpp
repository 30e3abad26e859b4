// The controller's wiring of its parts: the views and their loading, the account list they read, and what
// the parts are handed of the session store and the IMAP service.
#include "foundation/log.h"
#include "foundation/session_store.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/repository/mail_repository.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"

void MailboxController::_wireParts()
{
    connect(&m_views, &MailboxViews::stateChanged, this, &MailboxController::stateChanged);
    connect(&m_views, &MailboxViews::visibleItemsChanged, this, &MailboxController::visibleItemsChanged);
    connect(&m_views, &MailboxViews::openItemChanged, this, &MailboxController::openItemChanged);
    connect(&m_views, &MailboxViews::scrollTo, this, &MailboxController::scrollTo);
    connect(&m_views, &MailboxViews::accountInboxOpened, this, &MailboxController::accountInboxOpened);
    connect(&m_views, &MailboxViews::notice, this, &MailboxController::notice);
    connect(&m_views, &MailboxViews::mailboxStored, this, &MailboxController::_mailboxStored);
}

// ---- the account list ----------------------------------------------------------------------------------

QList<StoredAccount> MailboxController::rereadAccounts()
{
    // The account engine owns the list and the session hands it on: nothing is read from the keyring here.
    const QList<StoredAccount> read = m_disposed ? QList<StoredAccount>() : m_mail.accounts();
    if (!read.isEmpty() && read != m_accounts) {
        m_accounts = read;
        emit accountsChanged();
    }
    return m_accounts;
}

std::optional<StoredAccount> MailboxController::_accountFor(const QString &address) const
{
    const QString key = StoredAccount::identityOf(address);
    for (const StoredAccount &account : m_accounts) {
        if (account.identity() == key)
            return account;
    }
    return std::nullopt;
}

MailRepository *MailboxController::_repository() const
{
    MailCore *core = m_mail.mailCore();
    return core ? &core->repository() : nullptr;
}

SqliteMailLocalStore *MailboxController::_localStore() const
{
    MailCore *core = m_mail.mailCore();
    return core ? &core->localStore() : nullptr;
}

void MailboxController::_mailboxStored(const QString &address, const QList<MailFolderItem> &folders)
{
    emit foldersChanged();
    m_counts.refreshFromFolders(address, folders);
    emit countsChanged();
    _updateAppBadge();
}

void MailboxController::_dropAccountData(const QString &address)
{
    m_mailboxes.drop(address);
    m_counts.forget(address);
    m_syncResults.forget(address);
}

// ---- views ---------------------------------------------------------------------------------------------

QCoro::Task<void> MailboxController::loadAllInboxes()
{
    const ViewRequest request = ViewRequest::of(MailboxView::allInboxes);
    co_await m_views.open(request);
}

QCoro::Task<void> MailboxController::openAccountInbox(QString address)
{
    const std::optional<StoredAccount> account = _accountFor(address);
    if (!account || m_disposed)
        co_return;
    co_await _openAccountInbox(*account);
}

QCoro::Task<void> MailboxController::_openAccountInbox(StoredAccount account)
{
    const ViewRequest request = ViewRequest::accountInbox(std::move(account));
    co_await m_views.open(request);
}

QCoro::Task<void> MailboxController::openFolder(QString address, QString folderPath)
{
    const std::optional<StoredAccount> account = _accountFor(address);
    if (!account || m_disposed)
        co_return;
    const std::optional<MailFolderItem> folder = m_mailboxes.folder(address, folderPath);
    if (!folder)
        co_return;
    const ViewRequest request = ViewRequest::folderOf(*account, *folder);
    co_await m_views.open(request);
}

QCoro::Task<void> MailboxController::showUnreadMessages(std::optional<QString> onlyAddress)
{
    std::optional<StoredAccount> only;
    if (onlyAddress) {
        only = _accountFor(*onlyAddress);
        if (!only)
            co_return;
    }
    const ViewRequest request = ViewRequest::unread(only);
    co_await m_views.open(request);
}

QCoro::Task<void> MailboxController::showStarredMessages()
{
    const ViewRequest request = ViewRequest::of(MailboxView::flagged);
    co_await m_views.open(request);
}

QCoro::Task<void> MailboxController::showPinnedMessages()
{
    const ViewRequest request = ViewRequest::of(MailboxView::pinned);
    co_await m_views.open(request);
}

QCoro::Task<void> MailboxController::showSnoozedMessages()
{
    const ViewRequest request = ViewRequest::of(MailboxView::snoozed);
    co_await m_views.open(request);
}

QCoro::Task<void> MailboxController::refresh()
{
    co_await m_views.refresh();
}

QCoro::Task<void> MailboxController::loadOlderMessages()
{
    co_await m_views.loadOlder();
}

void MailboxController::handleScroll(double offset, double remainingExtent)
{
    m_views.handleScroll(offset, remainingExtent);
}

QCoro::Task<void> MailboxController::releaseExpiredSnoozes()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    const bool released = co_await m_marks.releaseExpiredSnoozes();
    if (!*alive || !released)
        co_return;
    emit preferencesChanged();
    if (!m_disposed && m_views.view() == MailboxView::snoozed)
        co_await showSnoozedMessages();
}

// ---- what the parts are handed -------------------------------------------------------------------------

QCoro::Task<void> MailboxController::_saveSnoozes(QMap<QString, QDateTime> snoozed)
{
    co_await m_session.saveSnoozedMessages(snoozed);
}

QCoro::Task<void> MailboxController::_saveNotifications(QList<StoredMailNotification> notifications)
{
    co_await m_session.saveMailNotifications(notifications);
}

QCoro::Task<void> MailboxController::_moveToJunk(StoredAccount account, MailFolderItem inbox,
                                                 MailMessageItem message)
{
    const MailboxFlag junk = MailboxFlag::junk;
    const MimeMessage mime = message.message();
    co_await m_imap.moveToFlag(account, inbox, mime, junk);
}

QCoro::Task<QList<MailSearchHit>> MailboxController::_searchMail(StoredAccount account,
                                                                 QList<MailFolderItem> folders, QString text)
{
    QList<MailSearchHit> hits = co_await m_imap.searchMail(account, folders, text);
    co_return hits;
}
