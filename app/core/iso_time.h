#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO-8601 date-times as stored by this program: local times like "2026-12-16T08:05:00.000",
// UTC ones ending in "Z"; reading accepts seconds without fraction, milliseconds or microseconds and offsets.
namespace IsoTime {
std::optional<QDateTime> parse(const QString &text);
QString toUtcText(const QDateTime &time);   // "2026-12-16T08:05:00.000Z"
QString toLocalText(const QDateTime &time); // "2026-12-16T09:05:00.000"
} // namespace IsoTime
