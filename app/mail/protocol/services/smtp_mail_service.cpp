/*
 * Adapts the coroutine API of the SMTP service to the blocking SmtpMailOperations. Each call
 * builds a fresh operations object from the account, packs the compose fields into an
 * OutgoingMail, and hands a lambda holding copies of both to runMailWorker. runSmtp turns any
 * MailFailure thrown during that work into SmtpMailException carrying the same MailError.
 * buildDraftMessage is the one call that runs directly on the caller's thread.
 */
#include "mail/protocol/services/smtp_mail_service.h"

#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "mail/protocol/services/smtp_mail_operations.h"

#include <QDir>

namespace {

// Awaits the work through runMailWorker and rethrows MailFailure as SmtpMailException with its
// MailError; exceptions of other types are not caught here.
template <typename T, typename F> QCoro::Task<T> runSmtp(F work)
{
    try {
        T result = co_await runMailWorker<T>(std::move(work));
        co_return result;
    } catch (const MailFailure &failure) {
        throw SmtpMailException(failure.error());
    }
}

// Fields are copied in OutgoingMail's declaration order, so the argument order must match its
// members; the defaults let buildDraftMessage omit delivery options.
OutgoingMail mailOf(const QStringList &to, const QStringList &cc, const QStringList &bcc,
                    const QString &subject, const QString &html, const QString &text,
                    const QList<OutgoingAttachment> &attachments, const DeliveryOptions &options = {},
                    const MessageThreading &threading = {})
{
    return OutgoingMail{to, cc, bcc, subject, html, text, attachments, options, threading};
}

} // namespace

// An empty tempRoot falls back to QDir::tempPath(), so an empty argument never reaches the
// operations as the staging root.
SmtpMailService::SmtpMailService(QString extraCaFile, QString tempRoot, SmtpTimeouts timeouts)
    : m_extraCaFile(std::move(extraCaFile)),
      m_tempRoot(tempRoot.isEmpty() ? QDir::tempPath() : std::move(tempRoot)), m_timeouts(timeouts)
{}

// Settings come from the account with the extra CA file, then each response timeout is replaced by
// this service's own, so one instance can run with shortened limits.
SmtpMailOperations SmtpMailService::_operations(const StoredAccount &account) const
{
    MailServerSettings imap = MailServerSettings::imapOf(account, m_extraCaFile);
    imap.responseTimeoutSeconds = m_timeouts.imapResponse;
    MailServerSettings smtp = MailServerSettings::smtpOf(account, m_extraCaFile);
    smtp.responseTimeoutSeconds = m_timeouts.smtpResponse;
    return SmtpMailOperations(account.email, imap, smtp, m_tempRoot);
}

QCoro::Task<SmtpSendResult> SmtpMailService::send(StoredAccount account, QStringList to, QStringList cc,
                                                  QStringList bcc, QString subject, QString html,
                                                  QString text, QList<OutgoingAttachment> attachments,
                                                  DeliveryOptions options, MessageThreading threading)
{
    const SmtpMailOperations operations = _operations(account);
    const OutgoingMail mail = mailOf(to, cc, bcc, subject, html, text, attachments, options, threading);
    // The lambda captures operations and mail by value, so the work runs on its own copies and
    // refers to nothing in this coroutine frame or the service.
    auto work = [operations, mail] { return operations.send(mail); };
    SmtpSendResult result = co_await runSmtp<SmtpSendResult>(std::move(work));
    co_return result;
}

QCoro::Task<DraftSaveResult> SmtpMailService::saveDraft(StoredAccount account, QStringList to, QStringList cc,
                                                        QStringList bcc, QString subject, QString html,
                                                        QString text, QList<OutgoingAttachment> attachments,
                                                        std::optional<qint64> replaceUid,
                                                        DeliveryOptions options, MessageThreading threading)
{
    const SmtpMailOperations operations = _operations(account);
    const OutgoingMail mail = mailOf(to, cc, bcc, subject, html, text, attachments, options, threading);
    auto work = [operations, mail, replaceUid] { return operations.saveDraft(mail, replaceUid); };
    // Not a coroutine: the task from runSmtp is returned as it is, which is possible because
    // everything the work needs is already captured by value.
    return runSmtp<DraftSaveResult>(std::move(work));
}

QByteArray SmtpMailService::buildDraftMessage(const StoredAccount &account, const QStringList &to,
                                              const QStringList &cc, const QStringList &bcc,
                                              const QString &subject, const QString &html,
                                              const QString &text,
                                              const QList<OutgoingAttachment> &attachments,
                                              const MessageThreading &threading) const
{
    // No worker and no network: the draft bytes are built on the calling thread with default
    // delivery options.
    return _operations(account).buildDraftMessage(
        mailOf(to, cc, bcc, subject, html, text, attachments, {}, threading));
}

QCoro::Task<void> SmtpMailService::deleteDraft(StoredAccount account, QString folderPath, qint64 uid)
{
    const SmtpMailOperations operations = _operations(account);
    // Returns true only because runSmtp needs a result type; deleteDraft is noexcept, so this work
    // does not throw MailFailure.
    auto work = [operations, folderPath, uid] {
        operations.deleteDraft(folderPath, uid);
        return true;
    };
    co_await runSmtp<bool>(std::move(work));
}
