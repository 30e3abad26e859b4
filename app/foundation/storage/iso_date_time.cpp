#include "foundation/storage/iso_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <ctime>
#include <limits>

namespace IsoDateTime {
namespace {

const QString &textFormat()
{
    static const QString pattern = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    return pattern;
}

void putDigits(QChar *&out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

// The fields as "yyyy-MM-ddTHH:mm:ss.zzz" (years of four digits only).
std::optional<QString> fieldText(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    QString text(23, Qt::Uninitialized);
    QChar *out = text.data();
    auto put = [&out](int value, int width, char16_t after) {
        putDigits(out, value, width);
        if (after)
            *out++ = QChar(after);
    };
    put(date.year(), 4, u'-');
    put(date.month(), 2, u'-');
    put(date.day(), 2, u'T');
    put(time.hour(), 2, u':');
    put(time.minute(), 2, u':');
    put(time.second(), 2, u'.');
    put(time.msec(), 3, 0);
    return text;
}

// The local fields of an instant as Qt finds them for times from 1970 on: the C library's local time of
// the second, and the milliseconds. Qt asks for the zone to be read again first; the C library keeps the
// zone it read last, which is the same one unless the system's zone changed while we ran.
std::optional<QString> localFieldText(qint64 msecs)
{
    constexpr qint64 lastSecond = std::numeric_limits<qint32>::max();
    if (msecs < 0 || msecs / 1000 > lastSecond)
        return std::nullopt; // Qt has rules of its own there
    const std::time_t seconds = static_cast<std::time_t>(msecs / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return std::nullopt;
    return fieldText(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, local.tm_sec, int(msecs % 1000)));
}

} // namespace

std::optional<QDateTime> parse(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
            R"( ?(Z|[+-]\d\d(?::?\d\d)?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int msec = 0;
    const QString fraction = match.captured(7);
    if (!fraction.isEmpty()) {
        msec = (fraction + QStringLiteral("00")).left(3).toInt();
    }
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), msec);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const QString zone = match.captured(8);
    if (zone.isEmpty()) {
        return QDateTime(date, time, Qt::LocalTime);
    }
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) {
        return QDateTime(date, time, Qt::UTC);
    }
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int offset = sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

QString format(const QDateTime &time)
{
    if (time.timeSpec() == Qt::UTC) {
        const std::optional<QString> text = fieldText(time.date(), time.time());
        return (text ? *text : time.toString(textFormat())) + QLatin1Char('Z');
    }
    // Text without a designator reads back as local time, so a time with an offset of its own (a message's
    // Date header) is written as the local time it stands for.
    return formatLocal(time);
}

QString formatLocal(const QDateTime &time)
{
    std::optional<QString> text;
    if (time.isValid()) {
        text = time.timeSpec() == Qt::LocalTime ? fieldText(time.date(), time.time())
                                                : localFieldText(time.toMSecsSinceEpoch());
    }
    return text ? *text : time.toLocalTime().toString(textFormat());
}

QDateTime localEpoch()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

} // namespace IsoDateTime
