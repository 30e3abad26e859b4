// The snooze sheet's wake times, including a change of daylight-saving time (TZ=Europe/Tirane, set by CTest).
#include "mailbox/actions/snooze_times.h"

#include <QTest>

class TstSnoozeTimes : public QObject {
    Q_OBJECT

private slots:
    void wakeTimes_data();
    void wakeTimes();
    void chosenDateKeepsItsWallClockAcrossDaylightSaving();
};

// Each row gives the entry, the current local time and the expected wake time. "Later today" gives
// 18:00 when asked before six and two hours on when asked after (18:30 becomes 20:30). "Tomorrow"
// gives 08:00 the next day. "Next week" gives 08:00 on the following Monday for any weekday,
// including a Monday itself and a Sunday.
void TstSnoozeTimes::wakeTimes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("wake");
    const QDate monday(2026, 12, 14);
    const auto at = [](QDate date, int h, int m) { return QDateTime(date, QTime(h, m), Qt::LocalTime); };
    QTest::newRow("later today before six") << "later" << at(monday, 17, 30) << at(monday, 18, 0);
    QTest::newRow("later today after six") << "later" << at(monday, 18, 30) << at(monday, 20, 30);
    QTest::newRow("tomorrow morning") << "tomorrow" << at(monday, 23, 50) << at(monday.addDays(1), 8, 0);
    QTest::newRow("next week on a monday") << "week" << at(monday, 9, 0) << at(monday.addDays(7), 8, 0);
    QTest::newRow("next week on a sunday")
        << "week" << at(monday.addDays(6), 9, 0) << at(monday.addDays(7), 8, 0);
    QTest::newRow("next week on a wednesday")
        << "week" << at(monday.addDays(2), 9, 0) << at(monday.addDays(7), 8, 0);
    // The night before summer time begins (last Sunday of March): still 08:00 on the clock.
    QTest::newRow("tomorrow across the spring change")
        << "tomorrow" << at(QDate(2026, 3, 28), 22, 0) << at(QDate(2026, 3, 29), 8, 0);
    // The autumn row runs from a Friday to the Monday after the clock goes back on the Sunday.
    QTest::newRow("next week across the autumn change")
        << "week" << at(QDate(2026, 10, 23), 12, 0) << at(QDate(2026, 10, 26), 8, 0);
}

void TstSnoozeTimes::wakeTimes()
{
    QFETCH(QString, entry);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, wake);
    QDateTime got;
    if (entry == QLatin1String("later"))
        got = SnoozeTimes::laterToday(now);
    else if (entry == QLatin1String("tomorrow"))
        got = SnoozeTimes::tomorrowMorning(now);
    else
        got = SnoozeTimes::nextWeek(now);
    QCOMPARE(got, wake);
    // Checking the local wall-clock time as well proves that 08:00 held across the clock change,
    // not only that the two instants match.
    QCOMPARE(got.toLocalTime().time(), wake.time());
}

// The first check builds the day of the spring change at 08:00 local time. From 08:00 the day
// before, that is 23 hours. The date bounds run from today to the same day one year later.
void TstSnoozeTimes::chosenDateKeepsItsWallClockAcrossDaylightSaving()
{
    const QDateTime before(QDate(2026, 3, 28), QTime(8, 0), Qt::LocalTime);
    const QDateTime after = SnoozeTimes::chosen(QDate(2026, 3, 29), QTime(8, 0));
    QCOMPARE(after.time(), QTime(8, 0));
    QCOMPARE(before.secsTo(after), 23 * 60 * 60); // the night is an hour shorter
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0), Qt::LocalTime);
    QCOMPARE(SnoozeTimes::firstChoosableDate(now), QDate(2026, 12, 14));
    QCOMPARE(SnoozeTimes::lastChoosableDate(now), QDate(2027, 12, 14));
}

QTEST_GUILESS_MAIN(TstSnoozeTimes)
#include "tst_snooze_times.moc"
