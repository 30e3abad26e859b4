/*
 * Tests the background sync scheduler against a scripted account syncer. Covered are intervals
 * taken from sync preferences, a first cycle that runs at once on start, accounts loaded one at a
 * time with results and errors handed to callbacks, and jittered back-off after failed cycles.
 * Also covered are re-arming on foreground changes, dropping of overlapping cycles, and stopping
 * on dispose or destruction. Each test builds a Harness that wires callbacks and a fixed random
 * value into a new scheduler. It then checks the syncer's recorded calls, the collected results
 * and errors, and the delay the scheduler has armed.
 */
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/preferences/sync_preferences.h"
#include "scripted_account_syncer.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using std::chrono::milliseconds;

namespace {

// Turns a captured exception into text: the error detail for ImapMailException and what() for
// other standard exceptions; any other exception type propagates out.
QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ImapMailException &e) {
        return e.error().detail;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// A scheduler over a scripted repository that records what it hands on.
struct Harness {
    // Two accounts by default, so one complete cycle makes exactly two load calls.
    QList<StoredAccount> accounts{ScriptedAccountSyncer::account(QStringLiteral("a@example.com")),
                                  ScriptedAccountSyncer::account(QStringLiteral("b@example.com"))};
    ScriptedAccountSyncer syncer;
    QList<BackgroundSyncResult> results;
    QList<QPair<QString, QString>> errors; // account e-mail, error message
    // Returned to the scheduler in place of a random draw, which makes the back-off jitter
    // predictable.
    double random = 0.5;
    bool sourceThrows = false;
    bool errorHandlerThrows = false;
    // Declared last, so it is destroyed first, before the syncer and lists its callbacks use;
    // reset() lets a test destroy it mid-cycle.
    std::unique_ptr<BackgroundSyncScheduler> scheduler;

    explicit Harness(milliseconds background = milliseconds(300000),
                     milliseconds foreground = milliseconds(60000))
    {
        // Throws on demand so a test can make listing the accounts fail for a whole cycle.
        auto source = [this]() -> QList<StoredAccount> {
            if (sourceThrows) {
                throw std::runtime_error("account list unavailable");
            }
            return accounts;
        };
        auto onError = [this](StoredAccount account, std::exception_ptr error) -> QCoro::Task<void> {
            // Records the message before possibly throwing, so a failing handler still leaves its
            // entry in errors.
            errors.append({account.email, messageOf(error)});
            if (errorHandlerThrows) {
                throw std::runtime_error("error handler failed");
            }
            co_return;
        };
        auto onResult = [this](BackgroundSyncResult result) -> QCoro::Task<void> {
            results.append(std::move(result));
            co_return;
        };
        // The default base intervals are 5 minutes in the background and 1 minute in the
        // foreground.
        scheduler = std::make_unique<BackgroundSyncScheduler>(source, background, foreground, onError,
                                                              onResult, syncer, [this] { return random; });
    }
};

} // namespace

class TestBackgroundSyncScheduler : public QObject {
    Q_OBJECT
private slots:
    void intervalsFromPreferences_data();
    void intervalsFromPreferences();
    void startRunsFirstCycleAtOnceAndHandsOnEachAccount();
    void backoffIntervals_data();
    void backoffIntervals();
    void successAfterFailuresReturnsToExactBase();
    void foregroundSwitchReArmsTimer();
    void timerKeepsCyclesGoingUntilDisposed();
    void resumeSyncsAtOnce();
    void overlappingTicksAndSyncNowAreDropped();
    void failingAccountIsReportedAndCycleContinues();
    void cycleFailureIsPassedOnAndTimerReArmed_data();
    void cycleFailureIsPassedOnAndTimerReArmed();
    void disposeStopsBeforeNextAccount();
    void destroyedDuringCycleIsSafe();
};

void TestBackgroundSyncScheduler::intervalsFromPreferences_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("background");
    QTest::addColumn<qint64>("foreground");
    QTest::newRow("default 5") << 5 << qint64(300000) << qint64(60000);
    QTest::newRow("1 minute") << 1 << qint64(60000) << qint64(60000);
    QTest::newRow("30 minutes") << 30 << qint64(1800000) << qint64(60000);
    QTest::newRow("0 is at least a minute") << 0 << qint64(60000) << qint64(60000);
    QTest::newRow("negative is at least a minute") << -3 << qint64(60000) << qint64(60000);
}

void TestBackgroundSyncScheduler::intervalsFromPreferences()
{
    QFETCH(int, minutes);
    QFETCH(qint64, background);
    QFETCH(qint64, foreground);
    const SyncPreferences p = SyncPreferences{}.copyWith(std::nullopt, minutes);
    // The background interval is the preference's minutes × 60000 with a floor of one minute (0
    // and -3 both give 60000); the foreground interval is 60000 in every row.
    QCOMPARE(BackgroundSyncScheduler::backgroundIntervalFor(p).count(), background);
    QCOMPARE(BackgroundSyncScheduler::foregroundIntervalFor(p).count(), foreground);
}

void TestBackgroundSyncScheduler::startRunsFirstCycleAtOnceAndHandsOnEachAccount()
{
    Harness h;
    QSignalSpy finished(h.scheduler.get(), &BackgroundSyncScheduler::cycleFinished);
    const QDateTime before = QDateTime::currentDateTime();
    h.scheduler->start();
    // start() arms a zero delay, so the first cycle runs without waiting out the base interval.
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(0));
    QVERIFY(finished.wait());
    // The cycle's flag is false because no account failed; the failing-account test sees true.
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(h.syncer.calls, QStringList({QStringLiteral("a@example.com"), QStringLiteral("b@example.com")}));
    QCOMPARE(h.syncer.maxInFlight, 1); // accounts one after another
    QCOMPARE(h.results.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const BackgroundSyncResult &r = h.results.at(i);
        const MailboxLoadResult expected = ScriptedAccountSyncer::mailboxFor(h.accounts.at(i).email);
        QCOMPARE(r.account, h.accounts.at(i));
        QCOMPARE(r.folders, expected.folders);
        QCOMPARE(r.messages, expected.messages);
        // mailboxFor sets its own inbox to the Archive folder, so an INBOX path here shows that
        // the scheduler does not copy the loader's inbox.
        QCOMPARE(r.inbox.path(), QStringLiteral("INBOX")); // the first folder that is the inbox
        QVERIFY(r.syncedAt >= before && r.syncedAt <= QDateTime::currentDateTime());
    }
    QVERIFY(h.errors.isEmpty());
    QCOMPARE(h.scheduler->failureStreak(), 0);
    // After a successful foreground cycle, the next tick is armed at the foreground base.
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(60000));
    QVERIFY(!h.scheduler->isRunning());
}

void TestBackgroundSyncScheduler::backoffIntervals_data()
{
    QTest::addColumn<bool>("foreground");
    QTest::addColumn<int>("failedCycles");
    QTest::addColumn<double>("random");
    QTest::addColumn<qint64>("expected");

    // Worked rows: one failure doubles the background 300000 to 600000, and the rows fit a jitter
    // factor of 0.9 + 0.2 × random (0.0 gives 540000, 0.5 gives 600000, almost 1 gives 660000).
    // Two failures give 300000 × 4. Four failures centre on 1800000 rather than 300000 × 16. The
    // foreground 60000 stops at × 8 = 480000 from three failures on.
    const double almostOne = 0.999999;
    // With no failure the base comes back exactly, whatever random holds.
    QTest::newRow("foreground, no failure") << true << 0 << 0.3 << qint64(60000);
    QTest::newRow("background, no failure") << false << 0 << 0.3 << qint64(300000);
    QTest::newRow("background, 1 failure, low jitter: 9 min") << false << 1 << 0.0 << qint64(540000);
    QTest::newRow("background, 1 failure, high jitter: 11 min") << false << 1 << almostOne << qint64(660000);
    QTest::newRow("background, 1 failure, mid") << false << 1 << 0.5 << qint64(600000);
    QTest::newRow("background, 2 failures: x4") << false << 2 << 0.5 << qint64(1200000);
    QTest::newRow("background, 4 failures, low: 27 min") << false << 4 << 0.0 << qint64(1620000);
    QTest::newRow("background, 4 failures, high: 33 min") << false << 4 << almostOne << qint64(1980000);
    QTest::newRow("foreground, 1 failure") << true << 1 << 0.5 << qint64(120000);
    QTest::newRow("foreground, 3 failures") << true << 3 << 0.5 << qint64(480000);
    QTest::newRow("foreground, 6 failures capped at x8") << true << 6 << 0.5 << qint64(480000);
}

void TestBackgroundSyncScheduler::backoffIntervals()
{
    QFETCH(bool, foreground);
    QFETCH(int, failedCycles);
    QFETCH(double, random);
    QFETCH(qint64, expected);

    Harness h;
    h.random = random;
    // failAll makes every account throw, so each syncNow is a failed cycle and raises the streak
    // by one.
    h.syncer.failAll = true;
    h.scheduler->setForeground(foreground);
    for (int i = 0; i < failedCycles; ++i) {
        TestTask::run(h.scheduler->syncNow());
    }
    h.syncer.failAll = false;
    QCOMPARE(h.scheduler->failureStreak(), failedCycles);
    // Compares the interval computed from the streak and the fixed random value.
    QCOMPARE(h.scheduler->_currentInterval().count(), expected);
    if (failedCycles > 0) {
        // With no failed cycle nothing has run, so no armed delay exists to compare.
        QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(expected)); // what the last cycle armed
    }
}

void TestBackgroundSyncScheduler::successAfterFailuresReturnsToExactBase()
{
    Harness h;
    h.random = 0.77;
    h.scheduler->setForeground(false);
    // Only b fails, and that alone counts the whole cycle as failed.
    h.syncer.failing = {QStringLiteral("b@example.com")};
    TestTask::run(h.scheduler->syncNow());
    TestTask::run(h.scheduler->syncNow());
    QCOMPARE(h.scheduler->failureStreak(), 2);
    // With random at 0.77 the jittered delay differs from the bare 300000.
    QVERIFY(h.scheduler->scheduledDelay() != milliseconds(300000));

    h.syncer.failing.clear();
    TestTask::run(h.scheduler->syncNow());
    QCOMPARE(h.scheduler->failureStreak(), 0);
    // One successful cycle resets the streak and drops the jitter, giving exactly the base again.
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(300000));
}

void TestBackgroundSyncScheduler::foregroundSwitchReArmsTimer()
{
    Harness h;
    QVERIFY(h.scheduler->isForeground());
    // Nothing is armed before start().
    QVERIFY(!h.scheduler->scheduledDelay());
    h.scheduler->setForeground(true); // no change: nothing armed
    QVERIFY(!h.scheduler->scheduledDelay());
    h.scheduler->setForeground(false);
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(300000));
    h.scheduler->setForeground(true);
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(60000));
    QVERIFY(h.syncer.calls.isEmpty()); // switching alone does not sync
    h.scheduler->dispose();
    // After dispose, a foreground switch neither arms a timer nor changes the foreground state.
    h.scheduler->setForeground(false);
    QVERIFY(!h.scheduler->scheduledDelay());
    QVERIFY(h.scheduler->isForeground());
}

void TestBackgroundSyncScheduler::timerKeepsCyclesGoingUntilDisposed()
{
    // A 20 ms foreground interval lets several cycles run within QTRY's wait.
    Harness h(milliseconds(600000), milliseconds(20));
    QSignalSpy finished(h.scheduler.get(), &BackgroundSyncScheduler::cycleFinished);
    h.scheduler->start();
    QTRY_VERIFY(finished.size() >= 3);
    h.scheduler->dispose();
    QTRY_VERIFY(!h.scheduler->isRunning());
    QVERIFY(!h.scheduler->scheduledDelay());
    const qsizetype calls = h.syncer.calls.size();
    // Each full cycle loads both accounts, so an even count shows dispose never cut a cycle short.
    QCOMPARE(calls % 2, 0); // only whole cycles ran
    // Nothing is armed any more, so a later syncNow does nothing either.
    TestTask::run(h.scheduler->syncNow());
    // After dispose, syncNow returns without loading any account.
    QCOMPARE(h.syncer.calls.size(), calls);
}

void TestBackgroundSyncScheduler::resumeSyncsAtOnce()
{
    Harness h;
    h.scheduler->setForeground(false);
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(300000));
    // resume() switches to foreground, runs one cycle over both accounts at once, and arms the
    // foreground base.
    TestTask::run(h.scheduler->resume());
    QCOMPARE(h.syncer.calls.size(), 2);
    QCOMPARE(h.results.size(), 2);
    QVERIFY(h.scheduler->isForeground());
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(60000));
}

void TestBackgroundSyncScheduler::overlappingTicksAndSyncNowAreDropped()
{
    Harness h(milliseconds(600000), milliseconds(5));
    // hold parks the first account's load, so the cycle stays running while the test acts.
    h.syncer.hold = true;
    QSignalSpy started(&h.syncer, &ScriptedAccountSyncer::started);
    QSignalSpy finished(h.scheduler.get(), &BackgroundSyncScheduler::cycleFinished);
    h.scheduler->start();
    QVERIFY(started.wait());
    QVERIFY(h.scheduler->isRunning());

    // A timer tick during the cycle (armed by a foreground switch) is dropped.
    h.scheduler->setForeground(false);
    // Switching away and back re-arms the timer at the 5 ms foreground interval while the cycle is
    // still parked.
    h.scheduler->setForeground(true);
    QVERIFY(h.scheduler->scheduledDelay());
    QTRY_VERIFY(!h.scheduler->scheduledDelay()); // the 5 ms tick fired
    // syncNow during the cycle completes at once without a second cycle.
    TestTask::run(h.scheduler->syncNow());
    // Only a has been called: neither the tick nor syncNow started another load.
    QCOMPARE(h.syncer.calls, QStringList({QStringLiteral("a@example.com")}));

    h.syncer.hold = false;
    h.syncer.release();
    QVERIFY(finished.wait());
    // The dropped tick and syncNow added no cycle; only the original cycle finished.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(h.syncer.calls.size(), 2);
    QCOMPARE(h.syncer.maxInFlight, 1);
    h.scheduler->dispose();
}

void TestBackgroundSyncScheduler::failingAccountIsReportedAndCycleContinues()
{
    Harness h;
    h.syncer.failing = {QStringLiteral("a@example.com")};
    QSignalSpy finished(h.scheduler.get(), &BackgroundSyncScheduler::cycleFinished);
    TestTask::run(h.scheduler->syncNow());
    QCOMPARE(h.errors.size(), 1);
    QCOMPARE(h.errors.first().first, QStringLiteral("a@example.com"));
    // The message is the ImapMailException detail thrown by the scripted syncer.
    QCOMPARE(h.errors.first().second, QStringLiteral("Server unreachable"));
    QCOMPARE(h.results.size(), 1);
    QCOMPARE(h.results.first().account.email, QStringLiteral("b@example.com"));
    QCOMPARE(finished.size(), 1);
    // true marks a cycle in which an account failed; the streak becomes 1 even though b succeeded.
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(h.scheduler->failureStreak(), 1);
    QVERIFY(!h.scheduler->isRunning());
}

void TestBackgroundSyncScheduler::cycleFailureIsPassedOnAndTimerReArmed_data()
{
    QTest::addColumn<bool>("sourceThrows");
    QTest::addColumn<QString>("message");
    QTest::newRow("account source throws") << true << QStringLiteral("account list unavailable");
    QTest::newRow("error handler throws") << false << QStringLiteral("error handler failed");
}

void TestBackgroundSyncScheduler::cycleFailureIsPassedOnAndTimerReArmed()
{
    QFETCH(bool, sourceThrows);
    QFETCH(QString, message);
    Harness h;
    h.sourceThrows = sourceThrows;
    // The error handler only runs when an account fails, so failAll is set together with
    // errorHandlerThrows.
    h.errorHandlerThrows = !sourceThrows;
    h.syncer.failAll = !sourceThrows;
    try {
        TestTask::run(h.scheduler->syncNow());
        QFAIL("the cycle's error was not passed on");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    QVERIFY(!h.scheduler->isRunning());
    // A cycle that throws out of syncNow does not count toward the back-off streak, and the timer
    // is re-armed at the plain foreground base.
    QCOMPARE(h.scheduler->failureStreak(), 0);
    QCOMPARE(h.scheduler->scheduledDelay(), milliseconds(60000));

    // The scheduler stays usable.
    h.sourceThrows = false;
    h.errorHandlerThrows = false;
    h.syncer.failAll = false;
    // The same scheduler then completes a normal cycle and hands on both results.
    TestTask::run(h.scheduler->syncNow());
    QCOMPARE(h.results.size(), 2);
}

void TestBackgroundSyncScheduler::disposeStopsBeforeNextAccount()
{
    Harness h;
    h.syncer.hold = true;
    QSignalSpy started(&h.syncer, &ScriptedAccountSyncer::started);
    h.scheduler->start();
    QVERIFY(started.wait());
    // Disposing while a's load is parked stops the cycle before b is loaded.
    h.scheduler->dispose();
    h.syncer.hold = false;
    h.syncer.release();
    QTRY_VERIFY(!h.scheduler->isRunning());
    QCOMPARE(h.syncer.calls, QStringList({QStringLiteral("a@example.com")}));
    QCOMPARE(h.results.size(), 1); // the account in progress still hands its result on
    QVERIFY(!h.scheduler->scheduledDelay());
    QVERIFY(h.scheduler->isDisposed());
}

void TestBackgroundSyncScheduler::destroyedDuringCycleIsSafe()
{
    Harness h;
    h.syncer.hold = true;
    QSignalSpy started(&h.syncer, &ScriptedAccountSyncer::started);
    h.scheduler->start();
    QVERIFY(started.wait());
    // Destroys the scheduler while a's load is still parked in the syncer.
    h.scheduler.reset();
    h.syncer.hold = false;
    h.syncer.release();
    // Waits until the parked load has resumed and returned, so the syncer's coroutine ends after
    // the scheduler is gone.
    QTRY_COMPARE(h.syncer.inFlight, 0);
    QCOMPARE(h.syncer.calls.size(), 1);
    // The finished load hands nothing on, since its scheduler no longer exists.
    QVERIFY(h.results.isEmpty());
}

QTEST_GUILESS_MAIN(TestBackgroundSyncScheduler)
#include "tst_background_sync_scheduler.moc"
