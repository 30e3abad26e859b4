#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO-8601 date-times as stored by this program: local times like "2026-12-16T08:05:00.000", UTC ones
// ending in "Z". Reading is lenient (date only, space instead of "T", missing seconds, microseconds,
// numeric offsets); times with a zone designator come back in UTC, others in local time.
namespace IsoDateTime {

std::optional<QDateTime> parse(const QString &text);

// "yyyy-MM-ddTHH:mm:ss.zzz", with "Z" appended for UTC times; any other time as local time.
QString format(const QDateTime &time);

// The time as local time, "yyyy-MM-ddTHH:mm:ss.zzz" without a designator, whatever its own spec: what
// format(time.toLocalTime()) writes. Cheap enough for every row of a large sync: Qt's conversion to local
// time asks the C library to read the zone again each time.
QString formatLocal(const QDateTime &time);

// 1970-01-01 00:00 local time: the value of unreadable stored times.
QDateTime localEpoch();

} // namespace IsoDateTime
