#pragma once

#include "foundation/account/stored_account.h"
#include "mail/sync/background/background_sync_result.h"
#include "mail/sync/background/random_source.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AccountSyncer;
struct SyncPreferences;

// Refreshes every signed-in account on a timer while the mailbox screen is open: each cycle runs the
// repository's cache-backed first load for one account after another and hands each result on. The wait
// between cycles is the foreground or background interval, lengthened after cycles with a failed account.
// At most one cycle runs at a time; a tick or syncNow() during a cycle is dropped.
class BackgroundSyncScheduler : public QObject {
    Q_OBJECT
public:
    using AccountSource = std::function<QList<StoredAccount>()>;
    // Both handlers are awaited; a handler that throws ends the cycle (see _runCycle).
    using ErrorHandler = std::function<QCoro::Task<void>(StoredAccount account, std::exception_ptr error)>;
    using ResultHandler = std::function<QCoro::Task<void>(BackgroundSyncResult result)>;

    // Back-off after failed cycles is limited to this before the jitter.
    static constexpr std::chrono::milliseconds maxBackoff{1800000};

    // The repository must outlive the scheduler.
    BackgroundSyncScheduler(AccountSource accounts, std::chrono::milliseconds backgroundInterval,
                            std::chrono::milliseconds foregroundInterval, ErrorHandler onError,
                            ResultHandler onResult, AccountSyncer &repository,
                            RandomSource random = systemRandomSource(), QObject *parent = nullptr);
    ~BackgroundSyncScheduler() override;

    // The intervals the mailbox screen configures: intervalMinutes, and the smaller of that and 60 s.
    static std::chrono::milliseconds backgroundIntervalFor(const SyncPreferences &preferences);
    static std::chrono::milliseconds foregroundIntervalFor(const SyncPreferences &preferences);

    // Schedules the first cycle with zero delay.
    void start();
    // When not disposed and the value changes: stores it and re-arms the timer with the current interval.
    void setForeground(bool foreground);
    // Runs a cycle now (cancelling the pending timer) unless disposed or a cycle is running; completes
    // when the cycle ends. Errors of the cycle itself (account source, a handler) are passed on.
    QCoro::Task<void> syncNow();
    // The application came back to the foreground: switch to the foreground interval and sync at once.
    QCoro::Task<void> resume();
    // Cancels the timer; a cycle in progress stops before its next account.
    void dispose();

    bool isRunning() const { return m_running; }
    bool isDisposed() const { return m_disposed; }
    bool isForeground() const { return m_foreground; }
    int failureStreak() const { return m_failureStreak; }
    // The delay the pending timer was armed with; none when no cycle is scheduled.
    std::optional<std::chrono::milliseconds> scheduledDelay() const;

    // The wait before the next cycle: the base interval, or after failures base × 2^n (n = streak limited
    // to 1...3) limited to 30 minutes, times 0.9 + 0.2 × r.
    std::chrono::milliseconds _currentInterval() const;

signals:
    // Emitted at the end of every cycle that ran (not for dropped ticks).
    void cycleFinished(bool hadFailure);

private:
    QCoro::Task<void> _runCycle();
    QCoro::Task<void> _runTimedCycle();
    void _scheduleNext(std::chrono::milliseconds delay);
    void _finishCycle(bool hadFailure, bool counted);

    AccountSource m_accounts;
    std::chrono::milliseconds m_backgroundInterval;
    std::chrono::milliseconds m_foregroundInterval;
    ErrorHandler m_onError;
    ResultHandler m_onResult;
    AccountSyncer &m_repository;
    RandomSource m_random;

    bool m_running = false;
    bool m_disposed = false;
    bool m_foreground = true;
    int m_failureStreak = 0;
    QTimer m_timer;
    // Cleared on destruction so a cycle suspended in an await never touches a destroyed scheduler.
    std::shared_ptr<bool> m_alive;
};
