// The local marks: snoozes released at their wake time (and the rest stored), seen overrides.
#include "mail_fixtures.h"
#include "mailbox/marks/local_marks.h"
#include "support/run_task.h"

#include <QTest>
#include <stdexcept>

using MailFixtures::at;

class TstLocalMarks : public QObject {
    Q_OBJECT

private slots:
    void snoozesAreReleasedAtTheirWakeTime_data();
    void snoozesAreReleasedAtTheirWakeTime();
    void aFailedSaveStillReleases();
    void seenChangesWinFor120Seconds();
};

void TstLocalMarks::snoozesAreReleasedAtTheirWakeTime_data()
{
    QTest::addColumn<int>("wakeMinute"); // the clock reads minute 100
    QTest::addColumn<bool>("released");

    QTest::newRow("long past") << 10 << true;
    QTest::newRow("just now") << 100 << true;
    QTest::newRow("a minute ahead") << 101 << false;
}

void TstLocalMarks::snoozesAreReleasedAtTheirWakeTime()
{
    QFETCH(int, wakeMinute);
    QFETCH(bool, released);

    QList<QMap<QString, QDateTime>> saved;
    LocalMarks marks(
        [&](QMap<QString, QDateTime> snoozed) -> QCoro::Task<void> {
            saved << snoozed;
            co_return;
        },
        [] { return at(100); });
    const QMap<QString, QDateTime> later{{QStringLiteral("a::INBOX::2"), at(500)}};
    QMap<QString, QDateTime> snoozed = later;
    snoozed.insert(QStringLiteral("a::INBOX::1"), at(wakeMinute));
    marks.setSnoozedUntil(snoozed);

    QCOMPARE(TestTask::run(marks.releaseExpiredSnoozes()), released);
    QCOMPARE(marks.snoozedUntil(), released ? later : snoozed);
    // Only a release stores the snoozes, and it stores what remains.
    QCOMPARE(saved.size(), released ? 1 : 0);
    if (released)
        QCOMPARE(saved.first(), later);
}

void TstLocalMarks::aFailedSaveStillReleases()
{
    LocalMarks marks(
        [](QMap<QString, QDateTime>) -> QCoro::Task<void> { throw std::runtime_error("locked"); },
        [] { return at(100); });
    marks.setSnoozedUntil({{QStringLiteral("a::INBOX::1"), at(50)}});
    QVERIFY(TestTask::run(marks.releaseExpiredSnoozes()));
    QVERIFY(marks.snoozedUntil().isEmpty());
}

void TstLocalMarks::seenChangesWinFor120Seconds()
{
    QDateTime now = at(0);
    LocalMarks marks({}, [&] { return now; });
    const MailMessageItem unseen = MailFixtures::headerOnly(7, at(-5));
    marks.rememberSeen(QStringLiteral("Ana@X.test"), unseen.copyWith(true), true);
    QCOMPARE(marks.seenOverrideCount(), 1);

    now = now.addSecs(120);
    QVERIFY(marks.applySeen(QStringLiteral("ana@x.test"), {unseen}).first().isSeen());
    now = now.addSecs(1);
    QVERIFY(!marks.applySeen(QStringLiteral("ana@x.test"), {unseen}).first().isSeen());
    QCOMPARE(marks.seenOverrideCount(), 0);
}

QTEST_MAIN(TstLocalMarks)
#include "tst_local_marks.moc"
