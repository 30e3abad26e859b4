/*
 * Runs each IDLE connection on a detached worker thread and turns its callbacks into this object's
 * signals through the shared ImapIdleLink. close() only detaches the link and requests a stop, and
 * the worker finishes alone. open() gives the worker a promise and awaits its future, turning a
 * reported failure into an ImapMailException.
 */
#include "mail/sync/realtime/imap_idle_connection.h"

#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/sync/realtime/imap_idle_link.h"
#include "mail/sync/realtime/imap_idle_worker.h"

#include <QCoroFuture>
#include <QFuture>

#include <stdexcept>
#include <thread>

ImapIdleConnection::ImapIdleConnection(MailServerSettings settings, int pushPeriodSeconds, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_pushPeriodSeconds(pushPeriodSeconds),
      m_link(std::make_shared<ImapIdleLink>())
{
    m_link->attach(this);
}

ImapIdleConnection::~ImapIdleConnection()
{
    close();
}

int ImapIdleConnection::runningThreads()
{
    return ImapIdleWorker::running();
}

bool ImapIdleConnection::isConnected() const
{
    return m_started && m_link->connected() && !m_link->stopRequested();
}

void ImapIdleConnection::close()
{
    m_link->detach();
    m_link->requestStop();
}

QCoro::Task<void> ImapIdleConnection::open()
{
    QPromise<ImapIdleOpenOutcome> promise;
    QFuture<ImapIdleOpenOutcome> future = promise.future();
    if (m_started) {
        throw std::logic_error("ImapIdleConnection::open called twice");
    }
    m_started = true;
    // The callbacks hold the shared link rather than this object, so they stay valid on the worker
    // thread after this object is deleted.
    std::shared_ptr<ImapIdleLink> link = m_link;
    ImapIdleWorker::Callbacks callbacks;
    callbacks.changed = [link](ImapIdleEvent::Kind kind) {
        link->post(
            [kind](QObject *receiver) { emit static_cast<ImapIdleConnection *>(receiver)->changed(kind); });
    };
    callbacks.failed = [link](const MailFailure &failure) {
        link->post([failure](QObject *receiver) {
            emit static_cast<ImapIdleConnection *>(receiver)->failed(failure.error());
        });
    };
    auto worker = std::make_shared<ImapIdleWorker>(m_settings, m_pushPeriodSeconds, link, std::move(promise),
                                                   std::move(callbacks));
    // Nothing joins the thread; the worker and the link live on through shared pointers until
    // run() returns.
    std::thread([worker] { worker->run(); }).detach();

    // From here on only locals: this object may be deleted while the connection opens.
    const ImapIdleOpenOutcome outcome = co_await future;
    if (outcome.error) {
        try {
            // Only MailFailure is translated; any other stored exception leaves open() unchanged.
            std::rethrow_exception(outcome.error);
        } catch (const MailFailure &failure) {
            throw ImapMailException(failure.error());
        }
    }
}
