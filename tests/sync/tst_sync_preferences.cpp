#include "mail/sync/background/quiet_hours.h"
#include "mail/sync/preferences/sync_preferences.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QTest>

Q_DECLARE_METATYPE(SyncPreferences)

class TestSyncPreferences : public QObject {
    Q_OBJECT
private slots:
    void readRules_data();
    void readRules();
    void readFailureGivesDefaults();
    void saveWritesFieldsInOrderAndReadsBack();
    void saveErrorReachesCaller();
    void copyWithChangesOnlyGivenFields();
    void quietHours_data();
    void quietHours();
};

void TestSyncPreferences::readRules_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<SyncPreferences>("expected");

    const SyncPreferences d;
    QTest::newRow("absent") << std::optional<QString>() << d;
    QTest::newRow("empty") << std::optional<QString>(QString()) << d;
    QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << d;
    QTest::newRow("not json") << std::optional<QString>(QStringLiteral("{oops")) << d;
    QTest::newRow("array") << std::optional<QString>(QStringLiteral("[1,2,3]")) << d;
    QTest::newRow("number") << std::optional<QString>(QStringLiteral("7")) << d;
    QTest::newRow("empty object") << std::optional<QString>(QStringLiteral("{}")) << d;
    QTest::newRow("interval as text")
        << std::optional<QString>(QStringLiteral("{\"intervalMinutes\":\"15\",\"autoRetry\":false}")) << d;
    QTest::newRow("flag as number") << std::optional<QString>(
                                           QStringLiteral("{\"backgroundSync\":0,\"intervalMinutes\":15}"))
                                    << d;
    QTest::newRow("fractional minutes")
        << std::optional<QString>(QStringLiteral("{\"intervalMinutes\":2.5}")) << d;
    QTest::newRow("missing fields take defaults")
        << std::optional<QString>(QStringLiteral("{\"intervalMinutes\":15,\"quietHoursEnabled\":true}"))
        << d.copyWith(std::nullopt, 15, std::nullopt, true);
    QTest::newRow("null is missing") << std::optional<QString>(QStringLiteral("{\"autoRetry\":null}")) << d;
    QTest::newRow("all fields")
        << std::optional<QString>(
               QStringLiteral("{\"backgroundSync\":false,\"intervalMinutes\":30,\"autoRetry\":false,"
                              "\"quietHoursEnabled\":true,"
                              "\"quietStartMinutes\":60,\"quietEndMinutes\":120,\"unknown\":\"kept out\"}"))
        << SyncPreferences{false, 30, false, true, 60, 120};
}

void TestSyncPreferences::readRules()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(SyncPreferences, expected);
    MemorySecureStore secure;
    if (stored) {
        secure.values.insert(QStringLiteral("vontari_sync_preferences_v1"), *stored);
    }
    SyncPreferencesStore store(secure);
    QCOMPARE(TestTask::run(store.read()), expected);
}

void TestSyncPreferences::readFailureGivesDefaults()
{
    MemorySecureStore secure;
    secure.values.insert(QStringLiteral("vontari_sync_preferences_v1"),
                         QStringLiteral("{\"intervalMinutes\":9}"));
    secure.failAllReads = true;
    SyncPreferencesStore store(secure);
    QCOMPARE(TestTask::run(store.read()), SyncPreferences{});
}

void TestSyncPreferences::saveWritesFieldsInOrderAndReadsBack()
{
    MemorySecureStore secure;
    secure.answerLater = true;
    SyncPreferencesStore store(secure);
    const SyncPreferences chosen{true, 15, false, true, 1380, 360};
    TestTask::run(store.save(chosen));
    QCOMPARE(
        secure.value(QStringLiteral("vontari_sync_preferences_v1")),
        QStringLiteral("{\"backgroundSync\":true,\"intervalMinutes\":15,\"autoRetry\":false,"
                       "\"quietHoursEnabled\":true,\"quietStartMinutes\":1380,\"quietEndMinutes\":360}"));
    QCOMPARE(TestTask::run(store.read()), chosen);
}

void TestSyncPreferences::saveErrorReachesCaller()
{
    MemorySecureStore secure;
    secure.failAllWrites = true;
    SyncPreferencesStore store(secure);
    const SyncPreferences preferences;
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, TestTask::run(store.save(preferences)));
}

void TestSyncPreferences::copyWithChangesOnlyGivenFields()
{
    const SyncPreferences d;
    const SyncPreferences changed = d.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 100);
    QCOMPARE(changed.quietStartMinutes, 100);
    QCOMPARE(changed.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1320), d);
    QCOMPARE(d.copyWith(false).backgroundSync, false);
    QCOMPARE(
        d.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5).quietEndMinutes,
        5);
}

void TestSyncPreferences::quietHours_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("quiet");

    // 22:00-07:00 crosses midnight.
    QTest::newRow("night 23:30") << true << 1320 << 420 << QTime(23, 30) << true;
    QTest::newRow("night 06:59") << true << 1320 << 420 << QTime(6, 59) << true;
    QTest::newRow("night 00:00") << true << 1320 << 420 << QTime(0, 0) << true;
    QTest::newRow("night 22:00 start included") << true << 1320 << 420 << QTime(22, 0) << true;
    QTest::newRow("night 07:00 end excluded") << true << 1320 << 420 << QTime(7, 0) << false;
    QTest::newRow("night 21:59") << true << 1320 << 420 << QTime(21, 59) << false;
    QTest::newRow("night 12:00") << true << 1320 << 420 << QTime(12, 0) << false;
    // 09:00-17:00 within one day.
    QTest::newRow("day 09:00") << true << 540 << 1020 << QTime(9, 0) << true;
    QTest::newRow("day 16:59") << true << 540 << 1020 << QTime(16, 59) << true;
    QTest::newRow("day 17:00") << true << 540 << 1020 << QTime(17, 0) << false;
    QTest::newRow("day 08:59") << true << 540 << 1020 << QTime(8, 59) << false;
    QTest::newRow("day 23:00") << true << 540 << 1020 << QTime(23, 0) << false;
    QTest::newRow("start equals end") << true << 600 << 600 << QTime(10, 0) << false;
    QTest::newRow("start equals end, other time") << true << 600 << 600 << QTime(3, 0) << false;
    QTest::newRow("disabled") << false << 1320 << 420 << QTime(23, 30) << false;
    QTest::newRow("seconds ignored") << true << 1320 << 420 << QTime(6, 59, 59) << true;
}

void TestSyncPreferences::quietHours()
{
    QFETCH(bool, enabled);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QTime, now);
    QFETCH(bool, quiet);
    const SyncPreferences p =
        SyncPreferences{}.copyWith(std::nullopt, std::nullopt, std::nullopt, enabled, start, end);
    QCOMPARE(QuietHours::isQuiet(p, now), quiet);
}

QTEST_GUILESS_MAIN(TestSyncPreferences)
#include "tst_sync_preferences.moc"
