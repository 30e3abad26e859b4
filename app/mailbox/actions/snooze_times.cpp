/*
 * Computes snooze wake times in local time: the given instant is converted to local time, and each
 * result is built from a calendar date and a wall-clock hour and minute. The picker's range runs
 * from today to 365 days ahead.
 */
#include "mailbox/actions/snooze_times.h"

namespace {

QDateTime localAt(const QDate &date, int hour, int minute)
{
    QDateTime at(date, QTime(hour, minute), Qt::LocalTime);
    // A wall-clock time skipped by a change of daylight-saving time: Qt moves it past the gap.
    return at;
}

} // namespace

QDateTime SnoozeTimes::laterToday(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime evening = localAt(local.date(), 18, 0);
    return evening > local ? evening : local.addSecs(2 * 60 * 60);
}

QDateTime SnoozeTimes::tomorrowMorning(const QDateTime &now)
{
    return localAt(now.toLocalTime().date().addDays(1), 8, 0);
}

QDateTime SnoozeTimes::nextWeek(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    // Example: Wednesday is 3, so (8 − 3) % 7 = 5 days; on Monday it gives 0, which becomes 7.
    int ahead = (8 - today.dayOfWeek()) % 7; // Monday = 1 ... Sunday = 7
    if (ahead == 0)
        ahead = 7;
    return localAt(today.addDays(ahead), 8, 0);
}

QDateTime SnoozeTimes::chosen(const QDate &date, const QTime &time)
{
    return localAt(date, time.hour(), time.minute());
}

QDate SnoozeTimes::firstChoosableDate(const QDateTime &now)
{
    return now.toLocalTime().date();
}

QDate SnoozeTimes::lastChoosableDate(const QDateTime &now)
{
    return now.toLocalTime().date().addDays(365);
}
