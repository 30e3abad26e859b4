// Sending from the compose screen: the checks, the undo window, the send and what is recorded after it; and
// scheduling for later. Once the server took the message the screen closes whatever fails afterwards (the
// Sent copy, this device's records): those failures are warnings, never an invitation to send again.
#include "features/compose/compose_view_model.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/compose/compose_addresses.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/compose/compose_validation.h"
#include "mailbox/contacts/contact_store.h"
#include "mailbox/mail_error_text.h"

namespace {

qint64 totalBytes(const QList<OutgoingAttachment> &attachments)
{
    qint64 total = 0;
    for (const OutgoingAttachment &attachment : attachments)
        total += attachment.bytes.size();
    return total;
}

} // namespace

// Guards drop the call while the screen is not started, is already sending or saving a draft, or
// has finished, so a second press during the undo window does nothing. Otherwise there are three
// outcomes: a refusal, a request for confirmation, or the undo window.
void ComposeViewModel::send()
{
    if (!m_started || m_sending || m_savingDraft || m_finished)
        return;
    if (!_validateRecipients())
        return;
    // Validation looks at the attachment count, the body, the subject and the attachments' total
    // size, so an empty attachment list passes 0 bytes.
    const ComposeValidationResult check = ComposeValidation::validateBeforeSend(
        static_cast<int>(m_attachments.size()), m_body, m_subject, totalBytes(m_attachments));
    if (!check.canSend()) {
        // When validation gives no title, the generic cannot-send title is used; the message is
        // passed on as given.
        emit sendRefused(check.title().isEmpty() ? ComposeTexts::cannotSend() : check.title(),
                         check.message());
        return;
    }
    // A send that needs confirmation stops here; it only goes on through sendAnyway once the user
    // agrees.
    if (check.needsConfirmation()) {
        emit confirmSend(check.title(), check.message());
        return;
    }
    _openUndoWindow();
}

// Every guard and the recipient check run again, because the fields may have changed while the
// confirmation was shown. The confirmation is skipped on purpose, but a message that can no longer
// be sent is still dropped without a word.
void ComposeViewModel::sendAnyway()
{
    if (!m_started || m_sending || m_savingDraft || m_finished || !_validateRecipients())
        return;
    if (!ComposeValidation::validateBeforeSend(static_cast<int>(m_attachments.size()), m_body, m_subject,
                                               totalBytes(m_attachments))
             .canSend())
        return;
    _openUndoWindow();
}

// The recipients are parsed here and kept in m_sendTo, m_sendCc and m_sendBcc, which _deliver
// reads later. Subject, body and attachments are read only when delivery starts.
void ComposeViewModel::_openUndoWindow()
{
    m_sendTo = ComposeAddresses::parse(m_to);
    m_sendCc = ComposeAddresses::parse(m_cc);
    m_sendBcc = ComposeAddresses::parse(m_bcc);
    m_autosave.stop();
    // A pending autosave is dropped: the draft on this device goes with the send.
    if (m_draftStatus == ComposeDraftStatus::saving)
        _setDraftStatus(ComposeDraftStatus::none);
    // Clears the error of an earlier failed send so its banner does not outlive a new attempt.
    m_sendError.reset();
    // From here every guard that checks m_sending turns away drafts, closing, scheduling,
    // templates and new files until the send ends or is undone.
    _setSending(true);
    m_undo.start();
}

void ComposeViewModel::undoSend()
{
    m_undo.undo();
}

// Undoing only leaves the sending state, with everything kept as typed. Going ahead delivers in a
// detached task.
void ComposeViewModel::_undoDecided(bool send)
{
    if (!send) {
        _setSending(false);
        return;
    }
    UncaughtErrors::runDetached(_deliver());
}

// Everything delivery needs is copied before the first co_await, so later edits or the screen's
// destruction cannot change what is sent. After each wait, alive decides whether members may still
// be touched.
QCoro::Task<void> ComposeViewModel::_deliver()
{
    auto alive = m_alive;
    const std::shared_ptr<SmtpMailService> smtp = m_services.smtp;
    SessionStore &store = *m_services.store;
    const StoredAccount account = m_from;
    const QStringList to = m_sendTo;
    const QStringList cc = m_sendCc;
    const QStringList bcc = m_sendBcc;
    const QString subject = m_subject;
    const ComposedBodies bodies = composeBodies();
    const QList<OutgoingAttachment> attachments = m_attachments;
    const DeliveryOptions options = m_options;
    const MessageThreading threading = _threading();
    const bool ownsLocalDraft = _ownsLocalDraft();
    const std::shared_ptr<ScheduledEditing> scheduledEdit = m_scheduledEdit;

    SmtpSendResult result;
    try {
        // Only an SmtpMailException counts as a failed send; it puts the error on the screen and
        // unlocks it.
        result = co_await smtp->send(account, to, cc, bcc, subject, bodies.html, bodies.plain, attachments,
                                     options, threading);
    } catch (const SmtpMailException &error) {
        logLine("compose", QStringLiteral("the email was not sent: ") + error.error().describe());
        if (*alive) {
            // Everything stays as typed; the banner says why.
            m_sendError = error.error();
            _setSending(false);
        }
        co_return;
    }

    // The server has the message from here on: nothing below may turn into a failed send.
    QStringList warnings;
    // A failed Sent copy is logged and becomes a warning; the message itself already went out.
    if (result.sentCopyError) {
        logLine("compose",
                QStringLiteral("sent, but the Sent copy failed: ") + result.sentCopyError->describe());
        warnings << MailErrorText::sentCopyWarning(*result.sentCopyError);
    }
    // The recipients are recorded in both stores in their order of to, cc, bcc, with nothing
    // removed.
    const QStringList everyone = to + cc + bcc;
    // recorded gathers every bookkeeping failure into one warning instead of one per store.
    bool recorded = true;
    try {
        co_await store.addRecentRecipients(everyone);
    } catch (const std::exception &error) {
        logLine("compose",
                QStringLiteral("recent recipients not recorded: ") + QString::fromUtf8(error.what()));
        recorded = false;
    }
    try {
        ContactStore contacts(store.secureStore());
        co_await contacts.recordRecipients(everyone);
    } catch (const std::exception &error) {
        logLine("compose", QStringLiteral("the address book did not learn the recipients: ") +
                               QString::fromUtf8(error.what()));
        recorded = false;
    }
    // Only a new message keeps a draft on this device; a reply must not remove the draft of another one.
    if (ownsLocalDraft) {
        // A separate ComposeDrafts is built from the copied store and SMTP service, so clearing
        // uses no member of the screen, which may already be gone.
        ComposeDrafts local(store, smtp);
        const bool cleared = co_await local.clearLocal(account.email);
        recorded = recorded && cleared;
    }
    if (!recorded)
        warnings << ComposeTexts::sentBookkeepingWarning();
    // Sent now instead of at its time: the scheduled copy must never go as well.
    if (scheduledEdit && !co_await scheduledEdit->removeAfterSend())
        warnings << ComposeTexts::scheduledCopyNotRemoved();
    // From here members are used, so a destroyed screen stops after the bookkeeping above is done.
    if (!*alive)
        co_return;
    m_drafts->removeServerCopy(account);
    _setSending(false);
    // With no warnings the plain sent text is shown. Otherwise the warnings are joined with spaces
    // and replace it.
    _finish(Outcome::sent, warnings.isEmpty() ? ComposeTexts::sent() : warnings.join(QLatin1Char(' ')));
}

// ---- scheduling
// ----------------------------------------------------------------------------------------------

QDateTime ComposeViewModel::defaultScheduleTime() const
{
    // Suggests one hour (3600 s) from now, in local time.
    return QDateTime::currentDateTime().addSecs(3600);
}

void ComposeViewModel::scheduleSend(const QDateTime &when)
{
    if (m_started && !m_sending && !m_savingDraft && !m_finished)
        UncaughtErrors::runDetached(scheduleSendTask(when));
}

// Scheduling refuses bad recipients and any attachment before it touches storage.
QCoro::Task<void> ComposeViewModel::scheduleSendTask(QDateTime when)
{
    auto alive = m_alive;
    if (!_validateRecipients())
        co_return;
    if (!m_attachments.isEmpty()) {
        emit snack(ComposeTexts::scheduleWithAttachments());
        co_return;
    }
    // Seconds and milliseconds are dropped: 14:37:52.300 becomes 14:37:00.000. A time inside the
    // current minute therefore falls into the past and is refused below.
    QDateTime at = when.toLocalTime();
    at.setTime(QTime(at.time().hour(), at.time().minute()));
    if (!at.isValid() || at <= QDateTime::currentDateTime()) {
        emit snack(ComposeTexts::chooseFutureTime());
        co_return;
    }
    ScheduledMessage message = _scheduledText();
    // The id is the UTC milliseconds since the epoch times 1000, as a decimal string; for example,
    // 5 ms would give "5000".
    message.id = QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
    message.sendAt = at;
    m_autosave.stop();
    // The screen is locked as in sending while the message is stored.
    _setSending(true);
    const std::shared_ptr<ScheduledEditing> scheduledEdit = m_scheduledEdit;
    ComposeProStore pro(m_services.store->secureStore());
    bool stored = true;
    try {
        // A scheduled message being edited is replaced, keeping its id.
        if (scheduledEdit)
            co_await scheduledEdit->reschedule(message, at);
        else
            co_await pro.addScheduled(message);
    } catch (const SecureStoreError &error) {
        logLine("compose", QStringLiteral("the email could not be scheduled: ") + error.message());
        stored = false;
    }
    if (!*alive)
        co_return;
    // When storing fails, the screen unlocks and stays open with its text; the snack bar says it
    // was not scheduled.
    if (!stored) {
        _setSending(false);
        emit snack(ComposeTexts::notScheduled());
        co_return;
    }
    // The local draft is cleared only for the screen that owns it; then the server copy is removed
    // without being awaited.
    if (_ownsLocalDraft())
        co_await m_drafts->clearLocal(m_from.email);
    if (!*alive)
        co_return;
    m_drafts->removeServerCopy(m_from);
    _setSending(false);
    _finish(Outcome::scheduled, ComposeTexts::scheduled());
}
