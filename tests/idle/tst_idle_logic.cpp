// Pure logic of the realtime path: the debounced sync coordinator and the IDLE reconnect delays.
#include "mail/sync/realtime/idle_reconnect_delay.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace std::chrono_literals;

// Each case builds its own coordinator, with a lambda as the sync action that counts its calls.
class TstIdleLogic : public QObject {
    Q_OBJECT

private slots:
    void reconnectDelays_data();
    void reconnectDelays();
    void injectedRandomDrivesJitter();
    void burstOfTenEventsGivesOneSync();
    void eventsDuringSyncGiveExactlyOneMore();
    void immediateRequestSyncsAtOnce();
    void failingSyncReachesCallerAndCoordinatorStaysUsable();
    void disposeCancelsPendingSync();
};

void TstIdleLogic::reconnectDelays_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<double>("r");
    QTest::addColumn<qint64>("expectedMs");
    // r = 0.5 is no jitter; r = 0 is -20 %, r close to 1 is +20 %.
    QTest::newRow("attempt 0 counts as 1") << 0 << 0.5 << qint64(5000);
    QTest::newRow("1") << 1 << 0.5 << qint64(5000);
    QTest::newRow("2") << 2 << 0.5 << qint64(10000);
    QTest::newRow("3") << 3 << 0.5 << qint64(20000);
    QTest::newRow("4") << 4 << 0.5 << qint64(40000);
    QTest::newRow("5") << 5 << 0.5 << qint64(80000);
    QTest::newRow("6") << 6 << 0.5 << qint64(160000);
    // The delay starts at 5000 ms and doubles per attempt. Attempt 7 would be 5000 × 2^6 = 320000
    // ms, so it is held at the 300000 ms limit.
    QTest::newRow("7 reaches the limit") << 7 << 0.5 << qint64(300000);
    QTest::newRow("12 stays at the limit") << 12 << 0.5 << qint64(300000);
    // r = 0 scales by 0.8, so 5000 × 0.8 = 4000.
    QTest::newRow("1 at -20 %") << 1 << 0.0 << qint64(4000);
    QTest::newRow("3 at -20 %") << 3 << 0.0 << qint64(16000);
    // The rows fit a factor of 0.8 + 0.4 × r, so 5000 × (0.8 + 0.4 × 0.999) = 5998.
    QTest::newRow("1 near +20 %") << 1 << 0.999 << qint64(5998);
    // Capping before the jitter would give 300000 × 1.1996 = 359880, so the row requires the limit
    // to hold after the jitter too.
    QTest::newRow("limit never exceeded") << 9 << 0.999 << qint64(300000);
}

void TstIdleLogic::reconnectDelays()
{
    QFETCH(int, attempt);
    QFETCH(double, r);
    QFETCH(qint64, expectedMs);
    QCOMPARE(idleReconnectDelay(attempt, r).count(), expectedMs);
}

void TstIdleLogic::injectedRandomDrivesJitter()
{
    QList<double> draws{0.0, 0.5, 0.75};
    // Each call draws the next number in turn: 0.0, 0.5, then 0.75.
    auto delays = idleReconnectDelays([&draws] { return draws.takeFirst(); });
    QCOMPARE(delays(1), 4000ms);
    QCOMPARE(delays(2), 10000ms);
    // Attempt 3 is 20000 ms, and r = 0.75 gives 20000 × 1.1 = 22000.
    QCOMPARE(delays(3), 22000ms);
}

void TstIdleLogic::burstOfTenEventsGivesOneSync()
{
    int syncs = 0;
    QElapsedTimer sinceLastEvent;
    qint64 quietBeforeSync = -1;
    RealtimeMailCoordinator coordinator([&]() -> QCoro::Task<void> {
        ++syncs;
        quietBeforeSync = sinceLastEvent.elapsed();
        co_return;
    });
    // Ten events 60 ms apart, driven by a timer: well under a second in all.
    int sent = 0;
    QTimer burst;
    burst.setInterval(60);
    // Each tick requests a sync and restarts the quiet clock, so the sync action can measure the
    // time since the last event.
    QObject::connect(&burst, &QTimer::timeout, [&] {
        coordinator.requestSync();
        sinceLastEvent.start();
        if (++sent == 10)
            burst.stop();
    });
    burst.start();
    QTRY_COMPARE(sent, 10);
    // All ten events are in, but the debounce has not expired yet, so no sync has run.
    QCOMPARE(syncs, 0);
    QVERIFY(coordinator.isDebouncing());
    QTRY_COMPARE(syncs, 1);
    // The single sync came at least 350 ms after the last event, so each event restarted the wait
    // rather than syncs firing on a schedule.
    QVERIFY(quietBeforeSync >= 350);
    // Nothing is left that could cause another sync.
    QVERIFY(!coordinator.isPending());
    QVERIFY(!coordinator.isDebouncing());
    QVERIFY(!coordinator.isRunning());
}

void TstIdleLogic::eventsDuringSyncGiveExactlyOneMore()
{
    int syncs = 0;
    // The sync action must call back into the coordinator, which does not exist yet when the
    // lambda is built. It reads this pointer, which is set right after construction.
    RealtimeMailCoordinator *self = nullptr;
    RealtimeMailCoordinator coordinator([&]() -> QCoro::Task<void> {
        ++syncs;
        if (syncs == 1) {
            // Three events arrive while the first sync runs.
            for (int i = 0; i < 3; ++i)
                self->requestSync();
            QTimer wait;
            wait.start(20);
            // The wait keeps the first sync running while the three requests are queued behind it.
            co_await wait;
        }
    });
    self = &coordinator;
    // The three requests made during the first sync collapse into one more sync, and awaiting the
    // immediate request covers both runs.
    TestTask::run(coordinator.requestSync(true));
    QCOMPARE(syncs, 2);
    QVERIFY(!coordinator.isPending());
    QVERIFY(!coordinator.isDebouncing());
}

void TstIdleLogic::immediateRequestSyncsAtOnce()
{
    int syncs = 0;
    RealtimeMailCoordinator coordinator([&]() -> QCoro::Task<void> {
        ++syncs;
        co_return;
    });
    coordinator.requestSync(); // debouncing
    QVERIFY(coordinator.isDebouncing());
    // An immediate request takes over the pending debounce, so the action runs once and not twice.
    TestTask::run(coordinator.requestSync(true));
    QCOMPARE(syncs, 1);
    QVERIFY(!coordinator.isDebouncing());
}

void TstIdleLogic::failingSyncReachesCallerAndCoordinatorStaysUsable()
{
    int syncs = 0;
    RealtimeMailCoordinator coordinator([&]() -> QCoro::Task<void> {
        if (++syncs == 1)
            throw std::runtime_error("server gone");
        co_return;
    });
    // An immediate request rethrows the sync action's exception to its awaiting caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TestTask::run(coordinator.requestSync(true)));
    // A throw must not leave the coordinator marked as running, so the next immediate request runs
    // the action again.
    QVERIFY(!coordinator.isRunning());
    TestTask::run(coordinator.requestSync(true));
    QCOMPARE(syncs, 2);
    // A debounced failure is logged, not thrown, and the next request still syncs.
    syncs = 0;
    coordinator.requestSync();
    QTRY_COMPARE(syncs, 1);
    // Waiting for the failed sync to finish keeps the next request from landing while it still
    // runs.
    QTRY_VERIFY(!coordinator.isRunning());
    coordinator.requestSync();
    QTRY_COMPARE(syncs, 2);
}

void TstIdleLogic::disposeCancelsPendingSync()
{
    int syncs = 0;
    RealtimeMailCoordinator coordinator([&]() -> QCoro::Task<void> {
        ++syncs;
        co_return;
    });
    coordinator.requestSync();
    // dispose drops the pending debounced request, and after it even an immediate request runs
    // nothing.
    coordinator.dispose();
    QVERIFY(!coordinator.isPending());
    QVERIFY(!coordinator.isDebouncing());
    TestTask::run(coordinator.requestSync(true));
    QCOMPARE(syncs, 0);
}

// QTEST_GUILESS_MAIN gives a QCoreApplication, which is enough for the timers and coroutines here.
QTEST_GUILESS_MAIN(TstIdleLogic)
#include "tst_idle_logic.moc"
