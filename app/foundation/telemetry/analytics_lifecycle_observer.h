#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class AnalyticsService;

// Turns the application's lifecycle into telemetry: an event per change, a heartbeat every 300 seconds
// while in the foreground, the length of each foreground period, and an upload on resume, on every
// heartbeat and when the foreground period ends.
class AnalyticsLifecycleObserver : public QObject {
    Q_OBJECT

public:
    enum class State { resumed, inactive, hidden, paused, detached };

    explicit AnalyticsLifecycleObserver(AnalyticsService &service,
                                        std::chrono::milliseconds heartbeat = std::chrono::seconds(300),
                                        QObject *parent = nullptr);

    // Follows the application's state changes and its end (detached); starts the heartbeat.
    void start();
    void didChangeAppLifecycleState(State state);
    // Qt's states: active is resumed, inactive is inactive, hidden is hidden, suspended is paused.
    void didChangeApplicationState(Qt::ApplicationState state);
    bool heartbeatActive() const { return m_heartbeat.isActive(); }

private:
    void _endForeground();

    AnalyticsService &m_service;
    QTimer m_heartbeat;
    std::optional<QElapsedTimer> m_foregroundSince;
};
