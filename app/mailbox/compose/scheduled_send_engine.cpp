/*
 * Runs scheduled sends as a chain of coroutines sharing one Core: the timer and start() launch
 * _tick detached, runNow keeps passes from overlapping through Core::running, and _pass takes each
 * due id through _claim, _send and _settle. Each store step is one modifyScheduled change function
 * and hands back the list it wrote, which _pass keeps in `stored` for the issue count. Core is
 * held by shared_ptr, so a pass suspended in a send keeps its store, flags and accounts even when
 * the engine object goes; QPointer guards uses of the engine itself. beginEdit and the passes meet
 * in Core::editing.
 */
#include "mailbox/compose/scheduled_send_engine.h"

#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/message/email_address_parser.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/compose/compose_addresses.h"
#include "mailbox/error_text.h"

#include <QPointer>

#include <algorithm>

// What _send reports to _settle; attempted is false only when _pass gives a claim back unsent,
// which then counts no failure, and failure and detail are filled only when sent is false.
struct ScheduledSendEngine::Outcome {
    bool attempted = true;
    bool sent = false;
    QString failure; // ScheduledMessage::kAccountMissing or a MailError kind name
    QString detail;
};

namespace {

// Compares the trimmed, lower-cased stored address with each account's identity(); the first match
// wins, and no match gives nullopt, which _send reports as kAccountMissing.
std::optional<StoredAccount> accountFor(const QList<StoredAccount> &accounts, const QString &email)
{
    const QString wanted = email.trimmed().toLower();
    for (const StoredAccount &account : accounts) {
        if (account.identity() == wanted)
            return account;
    }
    return std::nullopt;
}

} // namespace

ScheduledSendEngine::ScheduledSendEngine(AccountsProvider accounts, SecureStore &store,
                                         std::shared_ptr<SmtpMailService> smtp, QObject *parent)
    : QObject(parent), m_core(std::make_shared<Core>(store, std::move(smtp), std::move(accounts)))
{
    m_core->clock = [] { return QDateTime::currentDateTime(); };
    m_timer.setInterval(kTick);
    // Each timeout starts a detached pass; one that overlaps a running pass returns at once inside
    // runNow.
    connect(&m_timer, &QTimer::timeout, this, [this] { _runDetached(); });
}

ScheduledSendEngine::~ScheduledSendEngine()
{
    dispose();
}

void ScheduledSendEngine::setClock(Clock clock)
{
    m_core->clock = std::move(clock);
}

void ScheduledSendEngine::setTickInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

void ScheduledSendEngine::start()
{
    if (m_core->disposed)
        return;
    // Stop then start restarts the period from now, so the first timed pass comes a full interval
    // after the immediate one below.
    m_timer.stop();
    m_timer.start();
    _runDetached();
}

void ScheduledSendEngine::stop()
{
    m_timer.stop();
}

void ScheduledSendEngine::dispose()
{
    // Set on the shared Core, so a pass already suspended sees it at its next check in _pass.
    m_core->disposed = true;
    m_timer.stop();
}

QCoro::Task<ScheduledEditStart> ScheduledSendEngine::beginEdit(QString id)
{
    // This copy keeps Core alive across the await even if the engine goes meanwhile.
    std::shared_ptr<Core> core = m_core;
    ScheduledEditStart start;
    // Stays gone unless the change function finds the id.
    start.refusal = ScheduledEditStart::Refusal::gone;
    // Read under the store's lock, so a pass cannot claim it between the look and the hold.
    ComposeProStore::ScheduledChange look = [&start, core, id](QList<ScheduledMessage> messages) {
        for (const ScheduledMessage &message : messages) {
            if (message.id != id)
                continue;
            // A claim without a pass running is a pass that never finished: the message is held for the
            // user already, who may as well edit it.
            if (message.sendingSince && core->running) {
                start.refusal = ScheduledEditStart::Refusal::beingSent;
            } else {
                start.refusal = ScheduledEditStart::Refusal::none;
                start.message = message;
                // The hold is set inside the change function, so a claim whose change function
                // runs after it skips this id.
                core->editing.insert(id);
            }
        }
        // The list goes back as it was read: the hold lives only in Core::editing, not in the
        // stored list, so it ends with the process.
        return messages;
    };
    co_await core->store.modifyScheduled(std::move(look));
    co_return start;
}

void ScheduledSendEngine::_runDetached()
{
    // Passes a QPointer rather than this, so a tick task that outlives the engine does nothing;
    // _tick catches and logs its own errors.
    UncaughtErrors::runDetached(_tick(QPointer<ScheduledSendEngine>(this)));
}

QCoro::Task<void> ScheduledSendEngine::_tick(QPointer<ScheduledSendEngine> self)
{
    // Background work: a failed pass is logged, and the next tick tries again.
    try {
        if (self)
            co_await self->runNow();
    } catch (...) {
        logLine("vontari.scheduled_send",
                QStringLiteral("pass failed: ") + errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> ScheduledSendEngine::runNow()
{
    std::shared_ptr<Core> core = m_core;
    // A second caller during a pass returns at once without waiting for that pass, and only the
    // running pass emits passFinished.
    if (core->disposed || core->running)
        co_return;
    core->running = true;
    QPointer<ScheduledSendEngine> self(this);
    try {
        co_await _pass(core);
    } catch (...) {
        // Cleared on failure too, otherwise no later pass could ever run; the error then goes on
        // to _tick or to the caller.
        core->running = false;
        throw;
    }
    core->running = false;
    // The engine may be destroyed during the pass: Core survives through the local copy, but the
    // signal needs the object.
    if (self)
        emit self->passFinished();
}

QCoro::Task<void> ScheduledSendEngine::_pass(std::shared_ptr<Core> core)
{
    QList<ScheduledMessage> stored;
    // First step: turns leftover claims into holds and collects the due ids in stored order.
    const QStringList due = co_await _holdInterruptedAndFindDue(*core, stored);
    for (const QString &id : due) {
        // A pass under way finishes what it claimed; after dispose it claims nothing more.
        if (core->disposed)
            break;
        // nullopt when the message went, changed or was opened for editing between the first step
        // and this claim.
        const std::optional<ScheduledMessage> claimed = co_await _claim(*core, id, stored);
        if (!claimed)
            continue;
        // Disposed while claiming (its accounts may be gone with their owner): the claim is given back.
        Outcome outcome;
        if (core->disposed)
            outcome.attempted = false;
        else
            outcome = co_await _send(*core, *claimed);
        // A disposed pass still settles, so the sendingSince it just wrote is cleared and a later
        // pass does not take it for an interrupted send.
        co_await _settle(*core, id, outcome, stored);
    }
    // Counted from the list the last step wrote; a pass with no due messages still counts what the
    // first step left.
    core->issues = int(std::count_if(stored.cbegin(), stored.cend(), [](const ScheduledMessage &m) {
        return m.needsAttention() || m.isFailing();
    }));
}

QCoro::Task<QStringList> ScheduledSendEngine::_holdInterruptedAndFindDue(Core &core,
                                                                         QList<ScheduledMessage> &stored)
{
    const QDateTime now = core.clock();
    QStringList due;
    ComposeProStore::ScheduledChange change = [&due, &core, now](QList<ScheduledMessage> messages) {
        for (ScheduledMessage &message : messages) {
            if (message.sendingSince) {
                // No pass of this process is sending (passes never overlap, and one engine runs): the
                // pass that claimed it never finished.
                message.sendingSince.reset();
                message.interrupted = true;
                logLine("vontari.scheduled_send",
                        QStringLiteral("held a message whose send was interrupted: ") + message.id);
            }
            // Ids held by the compose screen are skipped here, and _claim checks the hold again
            // before it writes a claim.
            if (message.isDueAt(now) && !core.editing.contains(message.id))
                due << message.id;
        }
        return messages;
    };
    // The whole list is written back, holds included, before any message is claimed.
    stored = co_await core.store.modifyScheduled(std::move(change));
    co_return due;
}

QCoro::Task<std::optional<ScheduledMessage>> ScheduledSendEngine::_claim(Core &core, QString id,
                                                                         QList<ScheduledMessage> &stored)
{
    const QDateTime now = core.clock();
    std::optional<ScheduledMessage> claimed;
    ComposeProStore::ScheduledChange change = [&claimed, &core, id, now](QList<ScheduledMessage> messages) {
        for (ScheduledMessage &message : messages) {
            // Cancelled, rescheduled, held or opened for editing since the pass looked: left alone.
            if (message.id != id || !message.isDueAt(now) || core.editing.contains(id))
                continue;
            // The claim is written before the send starts; if the process ends during the send,
            // the next pass finds it and holds the message.
            message.sendingSince = now;
            claimed = message;
            break;
        }
        return messages;
    };
    stored = co_await core.store.modifyScheduled(std::move(change));
    co_return claimed;
}

QCoro::Task<ScheduledSendEngine::Outcome> ScheduledSendEngine::_send(Core &core, ScheduledMessage message)
{
    Outcome outcome;
    // accounts() is asked at send time, so an account signed out since scheduling fails here.
    const std::optional<StoredAccount> account = accountFor(core.accounts(), message.accountEmail);
    if (!account) {
        outcome.failure = QString::fromLatin1(ScheduledMessage::kAccountMissing);
        co_return outcome;
    }
    const QStringList to = recipientsOf(message.to);
    const QStringList cc = recipientsOf(message.cc);
    const QStringList bcc = recipientsOf(message.bcc);
    const QString html = htmlOf(message);
    const std::shared_ptr<SmtpMailService> smtp = core.smtp;
    try {
        const QList<OutgoingAttachment> attachments; // scheduled messages carry none
        const DeliveryOptions options;
        const SmtpSendResult result = co_await smtp->send(*account, to, cc, bcc, message.subject, html,
                                                          message.body, attachments, options);
        // A failed Sent copy is only logged: the message reached the server, so it counts as sent
        // and leaves the list.
        if (result.sentCopyError)
            logLine("vontari.scheduled_send",
                    QStringLiteral("sent, but the Sent copy failed: ") + result.sentCopyError->describe());
        outcome.sent = true;
    } catch (const SmtpMailException &error) {
        outcome.failure = MailError::kindName(error.error().kind);
        outcome.detail = error.error().describe();
    } catch (...) {
        outcome.failure = MailError::kindName(MailError::Kind::other);
        outcome.detail = errorLogTextOf(std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<void> ScheduledSendEngine::_settle(Core &core, QString id, Outcome outcome,
                                               QList<ScheduledMessage> &stored)
{
    const QDateTime now = core.clock();
    // A claim given back unsent is not logged as a failure.
    if (outcome.attempted && !outcome.sent)
        logLine("vontari.scheduled_send",
                QStringLiteral("send failed: ") + outcome.failure + QStringLiteral(" ") + outcome.detail);
    ComposeProStore::ScheduledChange change = [id, outcome, now](QList<ScheduledMessage> messages) {
        // A sent message is removed by id, whatever state it is in now.
        if (outcome.sent) {
            messages.removeIf([&](const ScheduledMessage &m) { return m.id == id; });
            return messages;
        }
        for (ScheduledMessage &message : messages) {
            // Only a message that still carries a claim is settled; one whose claim is already
            // gone is left as found.
            if (message.id != id || !message.sendingSince)
                continue;
            message.sendingSince.reset();
            // A give-back only drops the claim: failures, retry time and reason stay as they were.
            if (!outcome.attempted)
                continue;
            message.failures += 1;
            // failures now includes this attempt, so a third failure waits retryDelay(3) = 4
            // minutes from now.
            message.retryAt = now.addSecs(std::chrono::seconds(retryDelay(message.failures)).count());
            message.failure = outcome.failure;
            message.failureDetail = outcome.detail;
        }
        return messages;
    };
    stored = co_await core.store.modifyScheduled(std::move(change));
}

std::chrono::minutes ScheduledSendEngine::retryDelay(int failures)
{
    // Doubles once per failure after the first: 1 gives 1 minute, 2 gives 2, 3 gives 4, and 7
    // reaches 64, which is capped to 60; 0 or less gives 1. Doubling stops once the cap is
    // reached, so large counts cannot overflow.
    std::chrono::minutes delay = kFirstRetry;
    for (int i = 1; i < failures && delay < kLongestRetry; ++i)
        delay *= 2;
    return std::min(delay, kLongestRetry);
}

QStringList ScheduledSendEngine::recipientsOf(const QString &field)
{
    QStringList addresses;
    // Split as the compose screen splits its fields; a piece without an address cannot be sent.
    for (const QString &piece : ComposeAddresses::pieces(field)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A piece without an address is logged and dropped while the other pieces still go; a
        // blank field gives no recipients.
        if (const std::optional<QString> address = EmailAddressParser::_extractAddress(trimmed))
            addresses << *address;
        else
            logLine("vontari.scheduled_send", QStringLiteral("dropped a recipient without an address"));
    }
    return addresses;
}

QString ScheduledSendEngine::htmlOf(const ScheduledMessage &message)
{
    // Stored HTML wins; the plain body is wrapped only when the HTML is empty.
    if (!message.html.isEmpty())
        return message.html;
    // The ampersand is escaped first, so the entities added after it are not escaped twice;
    // "a<b\nc" becomes "<div>a&lt;b<br>c</div>".
    QString escaped = message.body;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<div>") + escaped + QStringLiteral("</div>");
}
