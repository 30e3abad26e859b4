/*
 * Exercises AsyncMutex from coroutines. An uncontended lock is granted at once, and queued waiters
 * get the lock one at a time in the order they asked. Releasing a guard hands the lock straight to
 * the next waiter. A lock request that nobody awaits still takes and returns the lock, so later
 * callers are not blocked. Each test checks its results only after TestTask::run has returned.
 */
#include "foundation/async_mutex.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

class TestAsyncMutex : public QObject {
    Q_OBJECT

    static QCoro::Task<void> worker(AsyncMutex &mutex, QStringList &events, QString name, int *inside)
    {
        // Each worker suspends here until the mutex is free. The guard keeps the lock until the
        // coroutine ends, which is after the "out" event and the decrement.
        const auto guard = co_await mutex.lock();
        ++*inside;
        events.append(name + QStringLiteral(" in"));
        // inside counts the workers past the lock. A second entrant would see 2 and log "overlap",
        // which the expected event list rules out.
        if (*inside != 1) {
            events.append(QStringLiteral("overlap"));
        }
        QTimer timer;
        timer.start(5ms);
        co_await timer; // interleave with the other workers while holding the lock
        // The decrement comes after the out event, so the counter is back at 0 before the guard
        // unlocks at the end of the coroutine.
        events.append(name + QStringLiteral(" out"));
        --*inside;
    }

    static QCoro::Task<void> all(AsyncMutex &mutex, QStringList &events, int *inside)
    {
        // All three tasks are created before any is awaited, so each runs up to its lock request
        // in the order a, b, c. A mutex that granted the lock in another order would change the
        // event list.
        auto a = worker(mutex, events, QStringLiteral("a"), inside);
        auto b = worker(mutex, events, QStringLiteral("b"), inside);
        auto c = worker(mutex, events, QStringLiteral("c"), inside);
        co_await a;
        co_await b;
        co_await c;
    }

private Q_SLOTS:
    void uncontendedLockIsImmediate()
    {
        AsyncMutex mutex;
        {
            // The guard lives only in this block, so leaving the block must unlock the mutex.
            auto guard = TestTask::run(mutex.lock());
            QVERIFY(guard.ownsLock());
            QVERIFY(mutex.isLocked());
        }
        QVERIFY(!mutex.isLocked());
    }

    void waitersRunOneAtATimeInFifoOrder()
    {
        AsyncMutex mutex;
        QStringList events;
        int inside = 0;
        TestTask::run(all(mutex, events, &inside));
        // a holds the lock across its timer wait, so b and c enter only after "a out". b coming
        // before c shows that waiters are served first come, first served.
        QCOMPARE(events, (QStringList{"a in", "a out", "b in", "b out", "c in", "c out"}));
        QVERIFY(!mutex.isLocked());
    }

    void releaseHandsOverToNextWaiter()
    {
        AsyncMutex mutex;
        auto first = TestTask::run(mutex.lock());
        bool secondGotIt = false;
        auto waitForLock = [&]() -> QCoro::Task<void> {
            const auto guard = co_await mutex.lock();
            secondGotIt = true;
        };
        auto second = waitForLock();
        // Calling the lambda starts the coroutine. It queues on the held lock and suspends,
        // leaving exactly one waiter.
        QCOMPARE(mutex.waiterCount(), 1);
        QVERIFY(!secondGotIt);
        // Releasing the first guard resumes the waiter within this call, so secondGotIt is already
        // true on the next line. The waiter's own guard ends with its coroutine, which leaves the
        // mutex unlocked.
        first.release();
        QVERIFY(secondGotIt);
        QVERIFY(!mutex.isLocked());
    }

    void abandonedLockRequestDoesNotDeadlock()
    {
        AsyncMutex mutex;
        auto first = TestTask::run(mutex.lock());
        {
            // pending is a lock request that is destroyed at the end of the block without being
            // awaited, yet it stays queued as a waiter until then.
            auto pending = mutex.lock(); // nobody awaits this request any more
            QCOMPARE(mutex.waiterCount(), 1);
        }
        first.release();
        // The abandoned request got the lock and gave it back when its guard went away.
        QCOMPARE(mutex.waiterCount(), 0);
        QVERIFY(!mutex.isLocked());
        // A fresh lock must be granted at once, showing that the abandoned request left nothing
        // held.
        auto again = TestTask::run(mutex.lock());
        QVERIFY(again.ownsLock());
    }
};

QTEST_GUILESS_MAIN(TestAsyncMutex)
#include "tst_async_mutex.moc"
