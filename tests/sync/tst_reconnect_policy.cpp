#include "mail/sync/background/reconnect_policy.h"

#include <QTest>

#include <limits>

using std::chrono::milliseconds;

class TestReconnectPolicy : public QObject {
    Q_OBJECT
private slots:
    void delays_data();
    void delays();
};

void TestReconnectPolicy::delays_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<double>("jitter");
    QTest::addColumn<qint64>("expectedMs");

    QTest::newRow("attempt 0 counts as 1") << 0 << 0.0 << qint64(5000);
    QTest::newRow("negative attempt") << -4 << 0.0 << qint64(5000);
    QTest::newRow("1") << 1 << 0.0 << qint64(5000);
    QTest::newRow("2") << 2 << 0.0 << qint64(10000);
    QTest::newRow("3") << 3 << 0.0 << qint64(20000);
    QTest::newRow("4") << 4 << 0.0 << qint64(40000);
    QTest::newRow("5") << 5 << 0.0 << qint64(80000);
    QTest::newRow("6") << 6 << 0.0 << qint64(160000);
    QTest::newRow("7 hits the maximum") << 7 << 0.0 << qint64(300000);
    QTest::newRow("12 with +0.25 stays at the maximum") << 12 << 0.25 << qint64(300000);
    QTest::newRow("huge attempt") << std::numeric_limits<int>::max() << 0.0 << qint64(300000);
    QTest::newRow("jitter limited to -0.25") << 1 << -1.0 << qint64(3750);
    QTest::newRow("jitter limited to +0.25") << 1 << 5.0 << qint64(6250);
    QTest::newRow("+20 %") << 3 << 0.2 << qint64(24000);
    QTest::newRow("-20 %") << 3 << -0.2 << qint64(16000);
    QTest::newRow("rounded to whole ms") << 1 << 0.00011 << qint64(5001);
    QTest::newRow("maximum with -0.25") << 9 << -0.25 << qint64(225000);
    QTest::newRow("not a number counts as no jitter")
        << 2 << std::numeric_limits<double>::quiet_NaN() << qint64(10000);
}

void TestReconnectPolicy::delays()
{
    QFETCH(int, attempt);
    QFETCH(double, jitter);
    QFETCH(qint64, expectedMs);
    QCOMPARE(ReconnectPolicy::delayForAttempt(attempt, jitter).count(), expectedMs);
}

QTEST_GUILESS_MAIN(TestReconnectPolicy)
#include "tst_reconnect_policy.moc"
