#pragma once

#include <QTime>

struct SyncPreferences;

// Whether new-mail notifications are held back at a local time of day by the user's quiet hours.
namespace QuietHours {

// minuteOfDay = local hour × 60 + minute. Never quiet when quiet hours are off or start equals end;
// start < end: quiet on [start, end); start > end (across midnight): quiet from start or before end.
bool isQuiet(const SyncPreferences &preferences, int minuteOfDay);
bool isQuiet(const SyncPreferences &preferences, const QTime &localTime);

} // namespace QuietHours
