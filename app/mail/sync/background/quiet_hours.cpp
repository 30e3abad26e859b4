/*
 * Tests a minute of the day against the quiet window in the preferences; the QTime overload
 * converts to that minute first.
 */
#include "mail/sync/background/quiet_hours.h"

#include "mail/sync/preferences/sync_preferences.h"

bool QuietHours::isQuiet(const SyncPreferences &preferences, int minuteOfDay)
{
    const int start = preferences.quietStartMinutes;
    const int end = preferences.quietEndMinutes;
    if (!preferences.quietHoursEnabled || start == end) {
        return false;
    }
    if (start < end) {
        return start <= minuteOfDay && minuteOfDay < end;
    }
    // With the window 1320 to 420, both 1380 (23:00) and 419 are quiet, but 420 is not.
    return minuteOfDay >= start || minuteOfDay < end;
}

bool QuietHours::isQuiet(const SyncPreferences &preferences, const QTime &localTime)
{
    return isQuiet(preferences, localTime.hour() * 60 + localTime.minute());
}
