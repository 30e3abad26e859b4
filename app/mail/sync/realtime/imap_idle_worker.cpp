/*
 * Runs one IMAP push connection to INBOX on a worker thread through libetpan. run() connects,
 * publishes the stream to the shared ImapIdleLink and selects INBOX, reports the open outcome once
 * through the promise, then repeats waitOnce and changesIn until the link asks it to stop.
 * waitOnce blocks in IDLE, or on the quiet socket before a NOOP, for at most the push period.
 * changesIn compares the server's EXISTS count and its expunge and fetch responses with the count
 * carried from the last round, and turns them into change events. Every caught exception becomes a
 * MailFailure: before the open is reported it goes to the promise, afterwards to the failed
 * callback unless a stop was requested.
 */
#include "mail/sync/realtime/imap_idle_worker.h"

#include "mail/protocol/records/mailbox.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_deadlines.h"
#include "mail/sync/realtime/imap_idle_link.h"

#include <libetpan/libetpan.h>

#include <QList>

#include <atomic>
#include <csignal>
#include <pthread.h>

namespace {

// Rises when a worker is constructed and falls at the end of its run(); running() reads it.
std::atomic<int> runningWorkers{0};

// The worker never writes to a socket it shut down, but a peer that went away still makes a write fail:
// that must be an error code on this thread, not SIGPIPE for the process.
void blockSigpipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // pthread_sigmask changes only the calling thread's mask, so this has to run on the worker
    // thread itself, which is why run() calls it first.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A connectionLost failure that names the step and the libetpan code; check() and waitOnce throw
// it.
MailFailure lost(const char *what, int code)
{
    return MailFailure::of(MailError::Kind::connectionLost,
                           QStringLiteral("%1: the IDLE connection was lost (IMAP error %2)")
                               .arg(QLatin1String(what))
                               .arg(code));
}

void check(int code, const char *what)
{
    if (code != MAILIMAP_NO_ERROR)
        throw lost(what, code);
}

// Sets both the IMAP command timeout and the low-level stream timeout, so a stuck read or write
// gives up after `seconds`; waitOnce calls it before IDLE and again before DONE or NOOP.
void limitCalls(mailimap *imap, int seconds)
{
    mailimap_set_timeout(imap, seconds);
    mailstream_low_set_timeout(mailstream_get_low(imap->imap_stream), seconds);
}

int listSize(clist *list)
{
    // A missing list counts as zero, so callers need no null checks.
    return list ? clist_count(list) : 0;
}

uint32_t existsOf(const mailimap *imap, uint32_t fallback)
{
    // Without selection info the previous count is kept, so no newMessage can come from missing
    // data.
    return imap->imap_selection_info ? imap->imap_selection_info->sel_exists : fallback;
}

// What the responses of the last command told about the inbox; `exists` is carried to the next round.
QList<ImapIdleEvent::Kind> changesIn(const mailimap *imap, uint32_t &exists)
{
    QList<ImapIdleEvent::Kind> changes;
    const mailimap_response_info *info = imap->imap_response_info;
    const int expunged = info ? listSize(info->rsp_expunged) : 0;
    const uint32_t now = existsOf(imap, exists);
    if (expunged > 0)
        changes << ImapIdleEvent::Kind::messagesVanished;
    if (info && listSize(info->rsp_fetch_list) > 0)
        changes << ImapIdleEvent::Kind::flagsUpdated;
    // Example: 10 known, 2 expunged and the server now reports 9, so remaining is 8 and 9 > 8 adds
    // newMessage after messagesVanished; at 8 only messagesVanished is reported. The signed 64-bit
    // subtraction keeps it from wrapping when the expunges outnumber the old count.
    const qint64 remaining = qint64(exists) - expunged;
    if (qint64(now) > remaining)
        changes << ImapIdleEvent::Kind::newMessage;
    // The carried count is replaced even when no event came out, so the next round compares
    // against this response.
    exists = now;
    return changes;
}

// MailFailure passes through unchanged, MailDeadlineExpired becomes a timeout, and any other
// exception becomes kind other, keeping its message when it has one.
MailFailure asFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailFailure &failure) {
        return failure;
    } catch (const MailDeadlineExpired &) {
        return MailFailure::of(MailError::Kind::timeout, QStringLiteral("the IDLE connection timed out"));
    } catch (const std::exception &e) {
        return MailFailure::of(MailError::Kind::other, QString::fromUtf8(e.what()));
    } catch (...) {
        return MailFailure::of(MailError::Kind::other, QStringLiteral("the IDLE connection failed"));
    }
}

// Thrown on a stop or a shut-down socket; after the open is reported, run() passes it to no
// callback.
MailFailure stoppedFailure()
{
    return MailFailure::of(MailError::Kind::idleClosed);
}

// Closes the stream without a goodbye: used when the socket is shut down or broken.
void dropStream(ImapConnection &connection)
{
    mailimap *imap = connection.handle();
    if (imap && imap->imap_stream) {
        mailstream_close(imap->imap_stream);
        // Clearing the pointer makes a second call find no stream and do nothing.
        imap->imap_stream = nullptr;
    }
}

// One wait for server changes. With IDLE: IDLE, wait up to the push period for data (or a stop), DONE,
// which reads what the server sent. Without IDLE: the same wait on the quiet socket, then NOOP.
void waitOnce(mailimap *imap, bool hasIdle, int period, int responseTimeout, ImapIdleLink &link)
{
    // Each command gets a fresh response timeout; the wait itself is bounded separately by
    // `period`.
    limitCalls(imap, responseTimeout);
    if (hasIdle)
        check(mailimap_idle(imap), "IDLE");
    mailstream *stream = imap->imap_stream;
    if (mailstream_setup_idle(stream) < 0)
        throw lost("IDLE", MAILIMAP_ERROR_STREAM);
    // Starting as INTERRUPTED means that when enterIdle refuses, the wait is skipped and the code
    // goes straight to the stop check and to DONE or NOOP.
    int waited = MAILSTREAM_IDLE_INTERRUPTED;
    if (stream->read_buffer_len > 0) {
        // Changes that came in with the IDLE answer are already read: the socket will stay quiet.
        waited = MAILSTREAM_IDLE_HASDATA;
    } else if (link.enterIdle()) {
        // Blocks for at most `period` seconds; leaveIdle follows at once, so the link knows the
        // blocking wait is over.
        waited = mailstream_wait_idle(stream, period);
        link.leaveIdle();
    }
    // Undone before any throw below, so every path past the setup leaves the stream out of its
    // wait state.
    mailstream_unsetup_idle(stream);
    // Only an error or a cancel counts as a lost connection; data, a timeout or an interruption go
    // on to DONE or NOOP.
    if (waited == MAILSTREAM_IDLE_ERROR || waited == MAILSTREAM_IDLE_CANCELLED)
        throw lost("IDLE", MAILIMAP_ERROR_STREAM);
    // Checked before writing DONE or NOOP, since a shut-down socket cannot carry them.
    if (link.socketShutDown())
        throw stoppedFailure();
    limitCalls(imap, responseTimeout);
    // DONE ends the IDLE and reads the responses that arrived, which changesIn then inspects;
    // without IDLE, NOOP is skipped once a stop is requested, so the loop ends without another
    // round trip.
    if (hasIdle)
        check(mailimap_idle_done(imap), "DONE");
    else if (!link.stopRequested())
        check(mailimap_noop(imap), "NOOP");
}

} // namespace

ImapIdleWorker::ImapIdleWorker(MailServerSettings settings, int pushPeriodSeconds,
                               std::shared_ptr<ImapIdleLink> link, QPromise<ImapIdleOpenOutcome> opened,
                               Callbacks callbacks)
    : m_settings(std::move(settings)), m_pushPeriodSeconds(pushPeriodSeconds), m_link(std::move(link)),
      m_opened(std::move(opened)), m_callbacks(std::move(callbacks))
{
    // Counted here, at construction, and uncounted only at the end of run().
    runningWorkers.fetch_add(1);
}

int ImapIdleWorker::running()
{
    return runningWorkers.load();
}

void ImapIdleWorker::_reportOpened(std::exception_ptr error)
{
    // Makes the promise get exactly one result before finish(), whichever path reports first.
    if (m_openReported)
        return;
    m_openReported = true;
    m_opened.addResult(ImapIdleOpenOutcome{std::move(error)});
    m_opened.finish();
}

void ImapIdleWorker::run() noexcept
{
    blockSigpipe();
    m_opened.start();
    auto connection = std::make_unique<ImapConnection>(m_settings);
    try {
        // A stop requested before the thread started ends the worker without opening any socket.
        if (m_link->stopRequested())
            throw stoppedFailure();
        connection->connect();
        mailimap *imap = connection->handle();
        // When the link refuses the stream, the worker ends as if it had been asked to stop.
        if (!m_link->publishStream(imap->imap_stream))
            throw stoppedFailure();
        Mailbox inbox;
        inbox.path = QStringLiteral("INBOX");
        connection->select(inbox);
        // Asked once after SELECT; it fixes IDLE or NOOP polling for the whole connection.
        const bool hasIdle = mailimap_has_idle(imap);
        uint32_t exists = existsOf(imap, 0);
        m_link->setConnected(true);
        // Success is reported only once INBOX is selected and the baseline count is taken.
        _reportOpened(nullptr);
        while (!m_link->stopRequested()) {
            waitOnce(imap, hasIdle, m_pushPeriodSeconds, m_settings.responseTimeoutSeconds, *m_link);
            for (const ImapIdleEvent::Kind kind : changesIn(imap, exists)) {
                // Events read in a round are not delivered once a stop is requested, so changed
                // does not run after that point.
                if (!m_link->stopRequested())
                    m_callbacks.changed(kind);
            }
        }
        m_link->setConnected(false);
        m_link->unpublishStream();
        // After a shutdown the stream is closed without a goodbye before disconnect.
        if (m_link->socketShutDown())
            dropStream(*connection);
        connection->disconnect();
    } catch (...) {
        // On every failure the link first loses the connected mark and the stream, then the stream
        // is closed without a goodbye.
        m_link->setConnected(false);
        m_link->unpublishStream();
        dropStream(*connection);
        const MailFailure failure = asFailure(std::current_exception());
        // Before the open is reported, the failure goes to the promise; after it, to failed, or
        // nowhere when a stop was requested.
        if (!m_openReported)
            _reportOpened(std::make_exception_ptr(failure));
        else if (!m_link->stopRequested())
            m_callbacks.failed(failure);
    }
    // The connection is destroyed before the count drops, so running() reaches zero only after it
    // is gone.
    connection.reset();
    runningWorkers.fetch_sub(1);
}
