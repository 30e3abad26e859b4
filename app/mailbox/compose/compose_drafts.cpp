/*
 * Keeps a compose screen's draft on the device through the session store and in the server's
 * Drafts folder through the SMTP service, logging store and mail exceptions and returning them as
 * values. The only state is where the last server copy lives. saveServer reads it to replace that
 * copy, the caller writes it back with setServerCopy, and removeServerCopy clears the uid and
 * deletes the copy.
 */
#include "mailbox/compose/compose_drafts.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/smtp_mail_service.h"

namespace {

// Arguments are taken by value so that the coroutine frame owns them after the caller returns.
QCoro::Task<void> deleteDraft(std::shared_ptr<SmtpMailService> smtp, StoredAccount account, QString folder,
                              qint64 uid)
{
    co_await smtp->deleteDraft(account, folder, uid);
}

} // namespace

ComposeDrafts::ComposeDrafts(SessionStore &store, std::shared_ptr<SmtpMailService> smtp)
    : m_store(store), m_smtp(std::move(smtp))
{}

void ComposeDrafts::setServerCopy(const QString &folder, std::optional<qint64> uid)
{
    m_serverFolder = folder;
    m_serverUid = uid;
}

QCoro::Task<std::optional<LocalComposeDraft>> ComposeDrafts::readLocal(QString email)
{
    // The reference is copied before the first suspension, so the resumed coroutine does not reach
    // the store through this.
    SessionStore &store = m_store;
    co_return co_await store.readComposeDraft(email);
}

QCoro::Task<bool> ComposeDrafts::saveLocal(LocalComposeDraft draft)
{
    SessionStore &store = m_store;
    try {
        co_await store.saveComposeDraft(draft);
    } catch (const SecureStoreError &error) {
        logLine("compose", QStringLiteral("the draft could not be kept on this device: ") + error.message());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ComposeDrafts::clearLocal(QString email)
{
    SessionStore &store = m_store;
    try {
        co_await store.clearComposeDraft(email);
    } catch (const SecureStoreError &error) {
        logLine("compose",
                QStringLiteral("the draft on this device could not be removed: ") + error.message());
        co_return false;
    }
    co_return true;
}

QCoro::Task<ComposeDrafts::ServerSave> ComposeDrafts::saveServer(StoredAccount account, DraftContent content)
{
    // The shared pointer is copied into the frame, which keeps the service alive while the save is
    // under way.
    const std::shared_ptr<SmtpMailService> smtp = m_smtp;
    // The copy saved before is replaced only when its folder is known.
    const std::optional<qint64> replaceUid = m_serverFolder ? m_serverUid : std::nullopt;
    ServerSave answer;
    try {
        const DraftSaveResult saved = co_await smtp->saveDraft(
            account, content.to, content.cc, content.bcc, content.subject, content.html, content.plain,
            content.attachments, replaceUid, content.options, content.threading);
        answer.folder = saved.folder;
        answer.uid = saved.uid;
    } catch (const SmtpMailException &error) {
        logLine("compose",
                QStringLiteral("the draft could not be saved in Drafts: ") + error.error().describe());
        // On failure, folder and uid stay empty and only error is set.
        answer.error = error.error();
    }
    co_return answer;
}

void ComposeDrafts::removeServerCopy(const StoredAccount &account)
{
    const std::optional<QString> folder = m_serverFolder;
    const std::optional<qint64> uid = m_serverUid;
    // The uid is cleared before the deletion starts, so the next saveServer passes no uid and
    // creates a new copy instead of replacing the one being deleted; the folder stays known.
    m_serverUid.reset();
    // The deletion is not awaited. It receives its own copies of the account, folder and uid.
    if (folder && uid)
        UncaughtErrors::runDetached(deleteDraft(m_smtp, account, *folder, *uid));
}
