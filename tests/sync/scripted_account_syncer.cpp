/*
 * Fakes an account load for scheduler tests. Each call is recorded and counted as in flight, and
 * waits on released() while hold is set. It then throws an unreachable-server ImapMailException or
 * returns the fixed two-folder mailbox from mailboxFor. maxInFlight keeps the highest concurrent
 * count, so a value of 1 shows that loads never overlapped.
 */
#include "scripted_account_syncer.h"

#include "mail/protocol/services/imap_mail_exception.h"

#include <QCoroSignal>

QCoro::Task<MailboxLoadResult> ScriptedAccountSyncer::loadInitialMailbox(StoredAccount account)
{
    calls.append(account.email);
    ++inFlight;
    maxInFlight = std::max(maxInFlight, inFlight);
    emit started(account.email);
    if (hold) {
        // Suspends until release() emits released(). started has already fired, so a test can wait
        // on it and know the load is parked here.
        co_await qCoro(this, &ScriptedAccountSyncer::released);
    }
    // Decremented before the failure check, so inFlight falls back to zero whether the load throws
    // or returns.
    --inFlight;
    if (failAll || failing.contains(account.email)) {
        throw ImapMailException(
            MailError::of(MailError::Kind::unreachable, QStringLiteral("Server unreachable")));
    }
    co_return mailboxFor(account.email);
}

MailboxLoadResult ScriptedAccountSyncer::mailboxFor(const QString &email)
{
    Mailbox archive;
    archive.path = QStringLiteral("Archive");
    archive.name = QStringLiteral("Archive");
    archive.flags = MailboxFlag::archive;
    Mailbox inbox;
    inbox.path = QStringLiteral("INBOX");
    inbox.name = QStringLiteral("INBOX");
    inbox.flags = MailboxFlag::inbox;
    inbox.messagesExists = 1;
    MailMessageItem::Fields fields;
    fields.subject = QStringLiteral("Hello ") + email;
    fields.senderEmail = QStringLiteral("sender@example.com");
    MailboxLoadResult result;
    result.folders = {MailFolderItem(archive), MailFolderItem(inbox)};
    result.inbox = MailFolderItem(archive);
    result.messages = {MailMessageItem(fields)};
    return result;
}

StoredAccount ScriptedAccountSyncer::account(const QString &email)
{
    StoredAccount a;
    a.email = email;
    a.imapHost = QStringLiteral("127.0.0.1");
    a.mailPassword = QStringLiteral("secret");
    return a;
}
