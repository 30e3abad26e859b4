// Opening a message in the reading pane: the whole message when needed, then marked as read.
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/repository/mail_repository.h"
#include "mail/repository/task_time_limit.h"
#include "mailbox/error_text.h"
#include "mailbox/mailbox_controller.h"

#include <QCoroTimer>
#include <chrono>

namespace {

// The whole-message download may take up to 25 seconds and the server mark-read up to 12 seconds
// before a took-too-long error is raised.
constexpr std::chrono::milliseconds fullDownloadLimit{25000};
constexpr std::chrono::milliseconds markSeenLimit{12000};

// Completes with true once markSeen finishes; any exception from markSeen reaches the caller
// through the returned task.
QCoro::Task<bool> markSeenDone(ImapMailService &imap, StoredAccount account, MailFolderItem folder,
                               MimeMessage message)
{
    co_await imap.markSeen(std::move(account), std::move(folder), std::move(message));
    co_return true;
}

} // namespace

bool MailboxController::_messageBodyNeedsHydration(const MailMessageItem &message)
{
    // The cached attachment flag, when present, wins over the loaded attachment list.
    const bool hasAttachments =
        message.cachedHasAttachments() ? *message.cachedHasAttachments() : !message.attachments().isEmpty();
    // A message said to have attachments but with none loaded always needs the full download, even
    // if its body is present.
    if (hasAttachments && message.attachments().isEmpty())
        return true;
    const std::optional<QString> html = message.bodyHtml();
    // Any non-blank HTML body is enough; plain text is only checked when HTML is missing or blank.
    if (html && !html->trimmed().isEmpty())
        return false;
    const QString text = message.bodyText().trimmed();
    if (text.isEmpty())
        return true;
    static const QStringList placeholders = {
        QStringLiteral("ky email nuk ka përmbajtje tekstuale."),
        QStringLiteral("this email has no text content."),
        QStringLiteral("(no content)"),
        QStringLiteral("(pa përmbajtje)"),
        QStringLiteral("loading…"),
        QStringLiteral("loading..."),
    };
    // The trimmed text is lower-cased and must equal a placeholder exactly; for example
    // "Loading..." becomes "loading..." and counts as missing, while "Loading... done" does not.
    return placeholders.contains(text.toLower());
}

// A zero-delay single-shot timer lets the event loop run once before the caller continues.
QCoro::Task<void> MailboxController::_yieldToEventLoop()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

void MailboxController::closeMessage()
{
    // Nothing is open or being opened, so there is nothing to clear.
    if (!m_views.openItem() && !m_views.openingKey())
        return;
    m_views.setOpen(std::nullopt, std::nullopt);
}

QCoro::Task<void> MailboxController::selectMessage(UnifiedMailItem item)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    const QString key = item.uniqueKey();
    // The item is shown as open at once, with its key marking it as still opening until resolution
    // and any download end.
    m_views.setOpen(item, key);
    co_await _yieldToEventLoop();
    if (!*alive || m_disposed)
        co_return;

    const std::optional<StoredAccount> account = _accountFor(item.accountEmail());
    const std::optional<MailFolderItem> folder = m_mailboxes.folder(item.accountEmail(), item.folderPath());
    // The item stays open but its opening key is cleared, and the notice tells the user the
    // message could not be resolved.
    if (!account || !folder) {
        m_views.clearOpeningKey(key);
        emit notice(MailboxNotice::of(MailboxNotice::Kind::messageUnresolved));
        co_return;
    }

    MailMessageItem message = item.message();
    // The download runs under fullDownloadLimit, through the repository when present and otherwise
    // directly over IMAP.
    if (_messageBodyNeedsHydration(message)) {
        std::exception_ptr failure;
        std::optional<MailMessageItem> full;
        try {
            QCoro::Task<MailMessageItem> fetch =
                _repository() ? _repository()->fetchFullMessage(*account, *folder, message)
                              : m_imap.fetchFullMessage(*account, *folder, message);
            auto onTimeout = [] {
                return ImapMailException(MailError::tookTooLong(MailError::Action::download));
            };
            const std::chrono::milliseconds limit = fullDownloadLimit;
            MailMessageItem fetched = co_await TaskTimeLimit::run(std::move(fetch), limit, onTimeout);
            full = fetched;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive || m_disposed)
            co_return;
        // The open item is replaced only if the same key is still open, since the user may have
        // opened another message while the download ran; on failure the cached body is kept and a
        // notice is shown.
        if (full) {
            replaceVisibleMessage(item, *full);
            if (m_views.openItem() && m_views.openItem()->uniqueKey() == key)
                m_views.setOpenItem(item.withMessage(*full));
            message = *full;
        } else {
            emit notice(MailboxNotice::of(MailboxNotice::Kind::downloadFailed, failure));
        }
    }

    m_views.clearOpeningKey(key);

    // Already-read messages need no local or server change.
    if (message.isSeen())
        co_return;
    // The read state changes locally first, in the remembered marks, the visible row, the
    // in-memory inbox and the open item, and the unread count drops by one before the server call
    // runs detached.
    rememberSeen(item.accountEmail(), folder->path(), message, true);
    const MailMessageItem seen = message.copyWith(true);
    replaceVisibleMessage(item, seen);
    if (m_mailboxes.hasInboxMessages(item.accountEmail())) {
        QList<MailMessageItem> loaded = m_mailboxes.inboxMessages(item.accountEmail());
        for (MailMessageItem &entry : loaded) {
            // Inbox entries must match on both UID and sequence id to be marked read.
            if (entry.message().uid == seen.message().uid &&
                entry.message().sequenceId == seen.message().sequenceId)
                entry = entry.copyWith(true);
        }
        m_mailboxes.setInboxMessages(item.accountEmail(), loaded);
    }
    if (m_views.openItem() && m_views.openItem()->uniqueKey() == key)
        m_views.setOpenItem(m_views.openItem()->withMessage(m_views.openItem()->message().copyWith(true)));
    adjustAccountUnread(item.accountEmail(), -1);
    UncaughtErrors::runDetached(_markSeenOnServer(item.withMessage(seen), *account, *folder));
}

QCoro::Task<void> MailboxController::_markSeenOnServer(UnifiedMailItem item, StoredAccount account,
                                                       MailFolderItem folder)
{
    auto alive = m_alive;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> mark = markSeenDone(m_imap, account, folder, item.message().message());
        auto onTimeout = [] {
            return ImapMailException(MailError::tookTooLong(MailError::Action::markRead));
        };
        const std::chrono::milliseconds limit = markSeenLimit;
        co_await TaskTimeLimit::run(std::move(mark), limit, onTimeout);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a failure while the controller is still alive is handled; a success or a gone
    // controller ends here.
    if (!failure || !*alive || m_disposed)
        co_return;
    const std::optional<MailError> error = mailErrorOf(failure);
    // A message that no longer exists on the server is removed from the list and a refresh is
    // started; any other failure leaves the local read state as it is and shows a notice.
    if (error && error->kind == MailError::Kind::messageGone) {
        removeVisibleItem(item);
        UncaughtErrors::runDetached(refresh());
    } else {
        emit notice(MailboxNotice::of(MailboxNotice::Kind::actionFailed, failure));
    }
}
