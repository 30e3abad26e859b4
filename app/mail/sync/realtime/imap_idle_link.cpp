/*
 * Guards the state that the UI side and an IDLE worker share, using one mutex. The worker
 * publishes its stream and brackets the idle wait with enterIdle and leaveIdle, so requestStop()
 * can choose between interrupting the wait and shutting the socket down. publishStream and
 * enterIdle refuse after a stop, so a stop that arrives before either one is still seen.
 */
#include "mail/sync/realtime/imap_idle_link.h"

#include <libetpan/libetpan.h>

#include <sys/socket.h>

void ImapIdleLink::attach(QObject *receiver)
{
    std::lock_guard lock(m_mutex);
    m_receiver = receiver;
}

void ImapIdleLink::detach()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

void ImapIdleLink::requestStop()
{
    std::lock_guard lock(m_mutex);
    if (m_stop)
        return;
    m_stop = true;
    // With no stream published yet, the flag alone stops the worker, because its next
    // publishStream or enterIdle returns false.
    if (!m_stream)
        return;
    if (m_inIdle) {
        mailstream_interrupt_idle(m_stream);
        return;
    }
    // Any other blocking read or write returns at once when its socket is shut down.
    if (mailstream_low *low = mailstream_get_low(m_stream)) {
        const int fd = mailstream_low_get_fd(low);
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            m_shutDown = true;
        }
    }
}

bool ImapIdleLink::socketShutDown() const
{
    std::lock_guard lock(m_mutex);
    return m_shutDown;
}

bool ImapIdleLink::stopRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void ImapIdleLink::post(std::function<void(QObject *)> fn)
{
    std::lock_guard lock(m_mutex);
    // The receiver is checked under the mutex, so once detach() returns, no new call is queued.
    if (!m_receiver)
        return;
    QObject *receiver = m_receiver;
    // A receiver deleted before the call runs drops it with its other posted events.
    QMetaObject::invokeMethod(
        receiver, [receiver, fn = std::move(fn)] { fn(receiver); }, Qt::QueuedConnection);
}

bool ImapIdleLink::publishStream(_mailstream *stream)
{
    std::lock_guard lock(m_mutex);
    if (m_stop)
        return false;
    m_stream = stream;
    return true;
}

void ImapIdleLink::unpublishStream()
{
    std::lock_guard lock(m_mutex);
    m_stream = nullptr;
    m_inIdle = false;
}

bool ImapIdleLink::enterIdle()
{
    std::lock_guard lock(m_mutex);
    if (m_stop)
        return false;
    m_inIdle = true;
    return true;
}

void ImapIdleLink::leaveIdle()
{
    std::lock_guard lock(m_mutex);
    m_inIdle = false;
}
