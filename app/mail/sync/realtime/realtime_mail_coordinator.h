#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Turns bursts of "something changed" into single refreshes: a request starts (or restarts) a short
// debounce, then the sync action runs; requests that arrive while it runs cause exactly one more run
// after it. Lives on the UI thread.
class RealtimeMailCoordinator : public QObject {
    Q_OBJECT

public:
    using SyncAction = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::milliseconds defaultDebounce{350};

    explicit RealtimeMailCoordinator(SyncAction syncAction,
                                     std::chrono::milliseconds debounce = defaultDebounce,
                                     QObject *parent = nullptr);

    // Debounced, or at once when `immediate`; an immediate drain's failure reaches the caller. A request
    // during a running sync only marks another one.
    QCoro::Task<void> requestSync(bool immediate = false);
    void dispose();

    bool isRunning() const { return m_running; }
    bool isPending() const { return m_pending; }
    bool isDebouncing() const { return m_debounce.isActive(); }
    bool isDisposed() const { return m_disposed; }

private:
    QCoro::Task<void> _drain();
    QCoro::Task<void> _drainLogged();

    SyncAction m_syncAction;
    QTimer m_debounce;
    bool m_running = false;
    bool m_pending = false;
    bool m_disposed = false;
};
