/*
 * Coalesces sync requests with a single-shot timer and a pending flag: requestSync marks work
 * pending, then either drains at once or restarts the debounce, whose timeout drains and only logs
 * a failure. _drain loops while requests arrive during a run, so many requests during one sync
 * give one more run. dispose ends all further work.
 */
#include "mail/sync/realtime/realtime_mail_coordinator.h"

#include "foundation/log.h"

#include <QPointer>

#include <exception>

RealtimeMailCoordinator::RealtimeMailCoordinator(SyncAction syncAction, std::chrono::milliseconds debounce,
                                                 QObject *parent)
    : QObject(parent), m_syncAction(std::move(syncAction))
{
    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(debounce);
    connect(&m_debounce, &QTimer::timeout, this, [this] { _drainLogged(); });
}

QCoro::Task<void> RealtimeMailCoordinator::requestSync(bool immediate)
{
    if (m_disposed)
        co_return;
    m_pending = true;
    // Stopping first lets an immediate request replace a scheduled one and makes a repeated
    // request restart the full interval.
    m_debounce.stop();
    // During a run the pending flag alone makes the drain loop go round again.
    if (m_running)
        co_return;
    if (immediate) {
        co_await _drain();
        co_return;
    }
    m_debounce.start();
}

QCoro::Task<void> RealtimeMailCoordinator::_drainLogged()
{
    // Nobody awaits a debounced drain: its failure is logged and the coordinator carries on.
    try {
        co_await _drain();
    } catch (const std::exception &error) {
        logLine("vontari.realtime", QStringLiteral("sync failed: ") + QString::fromUtf8(error.what()));
    }
}

void RealtimeMailCoordinator::dispose()
{
    m_disposed = true;
    m_pending = false;
    m_debounce.stop();
}

QCoro::Task<void> RealtimeMailCoordinator::_drain()
{
    if (m_disposed || m_running || !m_pending)
        co_return;
    m_running = true;
    QPointer<RealtimeMailCoordinator> self(this);
    while (!m_disposed && m_pending) {
        m_pending = false;
        // A copy, so the callable stays alive across the await even if the coordinator is
        // destroyed meanwhile.
        SyncAction action = m_syncAction;
        try {
            co_await action();
        } catch (...) {
            // Members are touched only while the object still exists; the error still reaches the
            // caller.
            if (self)
                m_running = false;
            throw;
        }
        // Destroyed during the action: return without touching any member.
        if (!self)
            co_return;
    }
    m_running = false;
}
