/*
 * Reads and writes the program's ISO-8601 timestamps on top of QDateTime.
 */
#include "core/iso_time.h"

#include <QRegularExpression>

std::optional<QDateTime> IsoTime::parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A space between date and time is accepted by turning it into the T separator, e.g.
    // "2026-12-16 08:05:00" becomes "2026-12-16T08:05:00".
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    // Qt reads at most milliseconds: cut longer fractions ("…:00.123456Z" → "…:00.123Z").
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    t.replace(longFraction, QStringLiteral("\\1"));
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    // If the millisecond format rejects the text, it gets a second try with plain ISODate; if both
    // fail, the result is nullopt.
    if (!parsed.isValid())
        parsed = QDateTime::fromString(t, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString IsoTime::toUtcText(const QDateTime &time)
{
    // Milliseconds are always written, so a whole second still ends in ".000Z".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString IsoTime::toLocalText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
