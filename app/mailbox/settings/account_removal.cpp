/*
 * Removes an account's records in four awaited steps: scheduled messages, then draft and
 * signature, then the account itself, then its cached mail. The first two steps catch and log
 * their own failures, so the removal carries on past them. The account step is not wrapped, so its
 * error leaves remove() before the cache is cleared. The cache step reaches the mail core through
 * the session and clears nothing when there is none.
 */
#include "mailbox/settings/account_removal.h"

#include "foundation/api_client.h"
#include "foundation/log.h"
#include "foundation/session_store.h"
#include "mail/repository/mail_core.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/error_text.h"
#include "mailbox/session/mail_session.h"

#include <QPointer>

AccountRemoval::AccountRemoval(SessionStore &store, ApiClient *api, MailSession *mail)
    : m_store(store), m_api(api), m_mail(mail)
{}

QCoro::Task<void> AccountRemoval::remove(StoredAccount account)
{
    const QString email = account.email;
    co_await _removeScheduled(email);
    co_await _removeTexts(email);
    if (m_api) {
        co_await m_api->logoutAccount(account);
    } else {
        co_await m_store.removeAccount(email);
    }
    co_await _clearCache(email);
}

QCoro::Task<void> AccountRemoval::_removeScheduled(QString email)
{
    // The change is a named value moved into the store: GCC 12 destroys a lambda temporary's captures
    // twice when it is built inside a co_await expression within a try block.
    ComposeProStore::ScheduledChange change =
        [identity = StoredAccount::identityOf(email)](QList<ScheduledMessage> messages) {
            // Each message's address goes through identityOf like the removed one, so every
            // message with the same identity goes, whatever form its address was stored in.
            messages.removeIf([&identity](const ScheduledMessage &message) {
                return StoredAccount::identityOf(message.accountEmail) == identity;
            });
            return messages;
        };
    ComposeProStore scheduled(m_store.secureStore());
    try {
        co_await scheduled.modifyScheduled(std::move(change));
    } catch (...) {
        logLine("vontari.settings", QStringLiteral("removing an account's scheduled messages failed: ") +
                                        errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> AccountRemoval::_removeTexts(QString email)
{
    // One try covers both clears: if the draft clear fails, the signature clear is skipped.
    try {
        co_await m_store.clearComposeDraft(email);
        co_await m_store.clearSignature(email);
    } catch (...) {
        logLine("vontari.settings", QStringLiteral("removing an account's draft or signature failed: ") +
                                        errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> AccountRemoval::_clearCache(QString email)
{
    // The cache keys rows by the address as it was stored: clear that form and the lower-case one.
    const QString lower = StoredAccount::identityOf(email);
    // The QPointer turns null if the session object is destroyed during an await. mailCore() is
    // checked again before each clear because it can become null after end().
    QPointer<MailSession> mail(m_mail);
    try {
        if (mail && mail->mailCore())
            co_await mail->mailCore()->localStore().clearAccount(lower);
        // When the address is already in lower-case form, the second clear is skipped.
        if (email != lower && mail && mail->mailCore())
            co_await mail->mailCore()->localStore().clearAccount(email);
    } catch (...) {
        logLine("vontari.settings", QStringLiteral("clearing an account's cached mail failed: ") +
                                        errorLogTextOf(std::current_exception()));
    }
}
