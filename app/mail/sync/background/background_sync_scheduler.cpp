/*
 * Drives sync cycles from a single-shot coarse timer. start, setForeground and the end of each
 * cycle re-arm it, and each timeout starts a detached timed cycle. A cycle loads each account from
 * the source through the repository in turn and awaits the result or error handler. _finishCycle
 * then updates the failure streak and arms the next timer from _currentInterval. m_running
 * prevents overlapping cycles, m_disposed stops new work, and the shared m_alive flag lets a
 * suspended cycle notice that the scheduler was destroyed.
 */
#include "mail/sync/background/background_sync_scheduler.h"

#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/sync/background/account_syncer.h"
#include "mail/sync/preferences/sync_preferences.h"

#include <algorithm>
#include <cmath>

namespace {

// Rethrows only to read what(); an exception not derived from std::exception becomes "unknown
// error".
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

// A null random source is replaced by the system one, so _currentInterval can always call
// m_random.
BackgroundSyncScheduler::BackgroundSyncScheduler(AccountSource accounts,
                                                 std::chrono::milliseconds backgroundInterval,
                                                 std::chrono::milliseconds foregroundInterval,
                                                 ErrorHandler onError, ResultHandler onResult,
                                                 AccountSyncer &repository, RandomSource random,
                                                 QObject *parent)
    : QObject(parent), m_accounts(std::move(accounts)), m_backgroundInterval(backgroundInterval),
      m_foregroundInterval(foregroundInterval), m_onError(std::move(onError)),
      m_onResult(std::move(onResult)), m_repository(repository),
      m_random(random ? std::move(random) : systemRandomSource()), m_alive(std::make_shared<bool>(true))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    // Because the timer is single-shot, the next tick is armed only by _finishCycle or a setter,
    // never repeatedly during a cycle. A slot cannot await, so the cycle runs detached.
    connect(&m_timer, &QTimer::timeout, this, [this] { UncaughtErrors::runDetached(_runTimedCycle()); });
}

BackgroundSyncScheduler::~BackgroundSyncScheduler()
{
    *m_alive = false;
}

std::chrono::milliseconds BackgroundSyncScheduler::backgroundIntervalFor(const SyncPreferences &preferences)
{
    // An intervalMinutes of zero or below becomes one minute; for example, 0 gives 60 s.
    return std::chrono::minutes(std::max(preferences.intervalMinutes, 1));
}

std::chrono::milliseconds BackgroundSyncScheduler::foregroundIntervalFor(const SyncPreferences &preferences)
{
    const std::chrono::milliseconds minute = std::chrono::seconds(60);
    // The background interval is never below one minute, so this always comes to 60 s.
    return std::min(backgroundIntervalFor(preferences), minute);
}

void BackgroundSyncScheduler::start()
{
    if (m_disposed) {
        return;
    }
    // A zero delay still fires from the event loop, not inside start().
    _scheduleNext(std::chrono::milliseconds(0));
}

void BackgroundSyncScheduler::setForeground(bool foreground)
{
    if (m_disposed || foreground == m_foreground) {
        return;
    }
    m_foreground = foreground;
    // Re-arming during a running cycle does no harm: a tick that lands then is dropped by
    // _runCycle, and _finishCycle arms again.
    _scheduleNext(_currentInterval());
}

QCoro::Task<void> BackgroundSyncScheduler::syncNow()
{
    // While a cycle runs, this returns at once without waiting for that cycle.
    if (m_disposed || m_running) {
        co_return;
    }
    // The pending tick is cancelled; _finishCycle arms a fresh one when this cycle ends.
    m_timer.stop();
    co_await _runCycle();
}

QCoro::Task<void> BackgroundSyncScheduler::resume()
{
    setForeground(true);
    co_await syncNow();
}

void BackgroundSyncScheduler::dispose()
{
    m_disposed = true;
    m_timer.stop();
}

std::optional<std::chrono::milliseconds> BackgroundSyncScheduler::scheduledDelay() const
{
    if (!m_timer.isActive()) {
        return std::nullopt;
    }
    // This is the interval the timer was armed with, not the time remaining.
    return m_timer.intervalAsDuration();
}

std::chrono::milliseconds BackgroundSyncScheduler::_currentInterval() const
{
    const std::chrono::milliseconds base = m_foreground ? m_foregroundInterval : m_backgroundInterval;
    // Worked example with a 60 s base. Streak 2 gives n = 2 and d = 240000 ms; r = 0.5 gives 240 s
    // and r = 0 gives 216 s. A streak of 5 is clamped to n = 3, giving 480 s. A 15-minute base
    // with streak 3 is capped at 30 minutes before jitter, so the result can reach 33 minutes.
    if (m_failureStreak <= 0) {
        return base;
    }
    const int n = std::clamp(m_failureStreak, 1, 3);
    const long long d = std::min(base.count() * (1LL << n), static_cast<long long>(maxBackoff.count()));
    // Clamping keeps a random source that strays outside [0, 1] from stretching the jitter.
    const double r = std::clamp(m_random(), 0.0, 1.0);
    return std::chrono::milliseconds(std::llround(double(d) * (0.9 + 0.2 * r)));
}

void BackgroundSyncScheduler::_scheduleNext(std::chrono::milliseconds delay)
{
    m_timer.stop();
    // Negative delays become zero.
    m_timer.start(std::max(delay, std::chrono::milliseconds(0)));
}

void BackgroundSyncScheduler::_finishCycle(bool hadFailure, bool counted)
{
    if (counted) {
        // When counted is false (the cycle itself threw), the streak is left unchanged, yet
        // hadFailure is still signalled.
        m_failureStreak = hadFailure ? m_failureStreak + 1 : 0;
    }
    m_running = false;
    if (!m_disposed) {
        _scheduleNext(_currentInterval());
    }
    // This is emitted even when the scheduler has been disposed.
    emit cycleFinished(hadFailure);
}

QCoro::Task<void> BackgroundSyncScheduler::_runCycle()
{
    if (m_disposed || m_running) {
        co_return;
    }
    m_running = true;
    // The copied shared_ptr keeps the flag alive past destruction. Members are touched after an
    // await only once *alive has been checked.
    const std::shared_ptr<bool> alive = m_alive;
    // Local copies: the handlers and the repository are used across awaits.
    const ErrorHandler onError = m_onError;
    const ResultHandler onResult = m_onResult;
    AccountSyncer &repository = m_repository;
    bool hadFailure = false;
    try {
        // With no source or no accounts, the loop does nothing, the cycle counts as a success and
        // the streak resets.
        const QList<StoredAccount> accounts = m_accounts ? m_accounts() : QList<StoredAccount>();
        for (const StoredAccount &account : accounts) {
            if (!*alive) {
                co_return;
            }
            // When disposed mid-cycle, the cycle ends without _finishCycle: no signal is emitted,
            // no timer is armed and the streak is unchanged.
            if (m_disposed) {
                m_running = false; // stopped by dispose(): no new timer
                co_return;
            }
            std::exception_ptr failure;
            try {
                const StoredAccount target = account;
                MailboxLoadResult loaded = co_await repository.loadInitialMailbox(target);
                if (!*alive) {
                    co_return;
                }
                BackgroundSyncResult result;
                result.account = account;
                result.inbox = loaded.inbox;
                // A folder reporting isInbox takes precedence over loaded.inbox. The search runs
                // before folders is moved out.
                const auto inbox = std::find_if(loaded.folders.cbegin(), loaded.folders.cend(),
                                                [](const MailFolderItem &f) { return f.isInbox(); });
                if (inbox != loaded.folders.cend()) {
                    result.inbox = *inbox;
                }
                result.folders = std::move(loaded.folders);
                result.messages = std::move(loaded.messages);
                result.syncedAt = QDateTime::currentDateTime();
                if (onResult) {
                    co_await onResult(std::move(result));
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (!*alive) {
                co_return;
            }
            if (failure) {
                hadFailure = true;
                logLine("vontari.sync",
                        QStringLiteral("background sync of an account failed: %1").arg(describe(failure)));
                if (onError) {
                    const StoredAccount failed = account;
                    // A throw from onError is outside the per-account catch, so it ends the whole
                    // cycle through the outer catch.
                    co_await onError(failed, failure);
                    if (!*alive) {
                        co_return;
                    }
                }
            }
        }
    } catch (...) {
        // The cycle itself failed (account source or error handler): re-arm and pass the error on.
        const std::exception_ptr error = std::current_exception();
        // After destruction nothing is re-armed, but the error is still rethrown to syncNow's
        // awaiter or to _runTimedCycle.
        if (*alive) {
            _finishCycle(true, false);
        }
        std::rethrow_exception(error);
    }
    // A normal end counts toward the streak: any failed account extends it, and none resets it to
    // zero.
    _finishCycle(hadFailure, true);
}

QCoro::Task<void> BackgroundSyncScheduler::_runTimedCycle()
{
    try {
        co_await _runCycle();
    } catch (...) {
        // Nobody awaits a timed cycle: log and carry on (the next cycle is already armed).
        logLine("vontari.sync",
                QStringLiteral("background sync cycle failed: %1").arg(describe(std::current_exception())));
    }
}
