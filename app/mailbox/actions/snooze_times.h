#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The wake times of the snooze sheet, in local time. Each is built from a calendar date and a wall-clock
// time (never by adding hours to a date), so 08:00 stays 08:00 across a change of daylight-saving time.
namespace SnoozeTimes {

// Today at 18:00 when that is after now, else now plus two hours.
QDateTime laterToday(const QDateTime &now);
// The next calendar day at 08:00.
QDateTime tomorrowMorning(const QDateTime &now);
// The next Monday at 08:00 (a week ahead on a Monday).
QDateTime nextWeek(const QDateTime &now);
// A date of the picker at the picker's hour and minute.
QDateTime chosen(const QDate &date, const QTime &time);
// The picker's range: today to 365 days ahead.
QDate firstChoosableDate(const QDateTime &now);
QDate lastChoosableDate(const QDateTime &now);

} // namespace SnoozeTimes
