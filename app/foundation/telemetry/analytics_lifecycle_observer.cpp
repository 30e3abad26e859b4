/*
 * Turns the application's lifecycle into telemetry calls on an AnalyticsService. start hooks Qt's
 * state changes and its quit signal, starts timing the foreground period and starts the heartbeat
 * timer. didChangeApplicationState maps Qt's states onto State, and didChangeAppLifecycleState
 * records one event per change. A resume restarts timing and the heartbeat. Hidden, paused and
 * detached end the period through _endForeground, which records its length and stops the
 * heartbeat. Each upload is started by flushQuietly and is not waited on.
 */
#include "foundation/telemetry/analytics_lifecycle_observer.h"

#include "foundation/log.h"
#include "foundation/telemetry/analytics_service.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// Uploads run on their own; their failures are the service's to log.
void flushQuietly(AnalyticsService &service)
{
    // The lambda captures nothing, so the coroutine depends only on its parameter, not on a
    // temporary closure. Nothing waits on the task, so an exception from flush is logged here and
    // stops here.
    [](AnalyticsService &s) -> QCoro::Task<void> {
        try {
            co_await s.flush();
        } catch (const std::exception &error) {
            logLine("vontari.telemetry", QStringLiteral("upload failed: ") + QString::fromUtf8(error.what()));
        }
    }(service);
}

} // namespace

AnalyticsLifecycleObserver::AnalyticsLifecycleObserver(AnalyticsService &service,
                                                       std::chrono::milliseconds heartbeat, QObject *parent)
    : QObject(parent), m_service(service)
{
    // The timer only gets its interval here; it does not run until start or a resume.
    m_heartbeat.setInterval(heartbeat);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] {
        // Each tick records a successful health heartbeat with no attributes or duration and then
        // triggers an upload.
        m_service.track(QStringLiteral("health"), QStringLiteral("heartbeat"), {}, std::nullopt, true);
        flushQuietly(m_service);
    });
}

void AnalyticsLifecycleObserver::start()
{
    // State changes are followed only under a QGuiApplication; with a plain QCoreApplication only
    // the quit signal arrives.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                &AnalyticsLifecycleObserver::didChangeApplicationState);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { didChangeAppLifecycleState(State::detached); });
    // Timing starts at start, which treats the moment of the call as the beginning of the first
    // foreground period.
    m_foregroundSince.emplace();
    m_foregroundSince->start();
    m_heartbeat.start();
}

void AnalyticsLifecycleObserver::didChangeApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        didChangeAppLifecycleState(State::resumed);
        break;
    case Qt::ApplicationInactive:
        didChangeAppLifecycleState(State::inactive);
        break;
    case Qt::ApplicationHidden:
        didChangeAppLifecycleState(State::hidden);
        break;
    case Qt::ApplicationSuspended:
        didChangeAppLifecycleState(State::paused);
        break;
    }
}

void AnalyticsLifecycleObserver::didChangeAppLifecycleState(State state)
{
    switch (state) {
    case State::resumed:
        // emplace replaces any running timer. A second resume without an end in between therefore
        // discards the earlier period's time instead of reporting it.
        m_foregroundSince.emplace();
        m_foregroundSince->start();
        m_service.track(QStringLiteral("lifecycle"), QStringLiteral("app_resumed"));
        m_heartbeat.start();
        flushQuietly(m_service);
        break;
    // Inactive does not end the period: the heartbeat keeps running and the foreground time keeps
    // counting.
    case State::inactive:
        m_service.track(QStringLiteral("lifecycle"), QStringLiteral("app_inactive"));
        break;
    case State::hidden:
        m_service.track(QStringLiteral("lifecycle"), QStringLiteral("app_hidden"));
        _endForeground();
        break;
    case State::paused:
        m_service.track(QStringLiteral("lifecycle"), QStringLiteral("app_paused"));
        _endForeground();
        break;
    case State::detached:
        m_service.track(QStringLiteral("lifecycle"), QStringLiteral("app_detached"));
        _endForeground();
        break;
    }
}

void AnalyticsLifecycleObserver::_endForeground()
{
    // The heartbeat stops even when no period is open.
    m_heartbeat.stop();
    if (m_foregroundSince) {
        const qint64 elapsed = m_foregroundSince->elapsed();
        // Resetting makes a second end, such as hidden followed by paused, report nothing more.
        m_foregroundSince.reset();
        // A zero-millisecond period is not reported.
        if (elapsed > 0)
            m_service.track(QStringLiteral("performance"), QStringLiteral("foreground_session"), {}, elapsed,
                            true);
    }
    // The upload runs on every end, even when there was no period to report.
    flushQuietly(m_service);
}
