/*
 * Checks IsoDateTime's text output against Qt's own formatting. formatLocal must match Qt's
 * conversion to local time in several zones, including summer-time changes and years far from
 * 1970. format must write UTC times as Qt's text followed by a Z. ZoneScope switches the process
 * zone through TZ for one test row and restores it afterwards, calling tzset so the C library
 * picks up each change.
 */
#include "foundation/storage/iso_date_time.h"

#include <QTest>

#include <ctime>

namespace {

// Millisecond precision with no zone suffix. Per formatUtc, format adds a Z after this text for
// UTC times.
const QString kFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Sets the process's zone for one test and puts the earlier one back after it.
class ZoneScope {
public:
    // Records whether TZ was set at all as well as its value, so a TZ that was unset is unset
    // again rather than left set to an empty string.
    explicit ZoneScope(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    // Builds a time with the Qt::UTC spec. Seconds and milliseconds default to 0.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class TestIsoDateTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // formatLocal writes what Qt's own conversion to local time writes, in zones with and without summer
    // time, across their changes, before 1970 and after 2038.
    void formatLocalMatchesQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected"); // empty: only compared with Qt
        // Each of these times is checked in each of the three zones below. The QDateTime() entry
        // covers the invalid case.
        const QList<QPair<const char *, QDateTime>> times = {
            {"offset", QDateTime(QDate(2025, 12, 17), QTime(21, 33, 20, 123), Qt::OffsetFromUTC, 2 * 3600)},
            {"utc summer", utc(2026, 7, 1, 12, 0)},
            {"spring change", utc(2026, 3, 29, 1, 30)},
            {"autumn change", utc(2026, 10, 25, 0, 30, 59, 999)},
            {"us autumn change", utc(2026, 11, 1, 6, 15)},
            {"local", QDateTime(QDate(2026, 12, 16), QTime(8, 5), Qt::LocalTime)},
            {"epoch", utc(1970, 1, 1, 0, 0)},
            {"before 1970", QDateTime(QDate(1965, 5, 1), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600)},
            {"after 2038", utc(2045, 8, 1, 23, 59, 59, 1)},
            {"year 5", utc(5, 3, 1, 12, 0)},
            {"invalid", QDateTime()},
        };
        // Rows are named "<zone> <case>" through addRow's printf-style format.
        for (const char *zone : {"UTC", "Europe/Tirane", "America/New_York"}) {
            for (const auto &[name, time] : times)
                QTest::addRow("%s %s", zone, name) << QByteArray(zone) << time << QString();
        }
        // Rows with text also pin the exact output, so formatLocal cannot pass by agreeing with a
        // wrong Qt result. 12:00 UTC in July becomes 14:00 in Tirane, and 13:05:07.042 UTC in
        // December becomes 08:05:07.042 in New York.
        QTest::newRow("Tirane summer text") << QByteArray("Europe/Tirane") << utc(2026, 7, 1, 12, 0)
                                            << QStringLiteral("2026-07-01T14:00:00.000");
        QTest::newRow("New York winter text")
            << QByteArray("America/New_York") << utc(2026, 12, 16, 13, 5, 7, 42)
            << QStringLiteral("2026-12-16T08:05:07.042");
    }
    void formatLocalMatchesQt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        // The zone must be set before toLocalTime runs, so Qt's reference text and formatLocal see
        // the same zone.
        const ZoneScope scope(zone);
        const QString qt = time.toLocalTime().toString(kFormat);
        QCOMPARE(IsoDateTime::formatLocal(time), qt);
        // For times that are not UTC, format is expected to write the same local text as
        // formatLocal. UTC times instead get the Z form checked in formatUtc.
        if (time.timeSpec() != Qt::UTC)
            QCOMPARE(IsoDateTime::format(time), qt);
        if (!expected.isEmpty())
            QCOMPARE(IsoDateTime::formatLocal(time), expected);
    }

    void formatUtc_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::newRow("plain") << utc(2026, 12, 16, 8, 5);
        QTest::newRow("milliseconds") << utc(2025, 1, 2, 3, 4, 5, 6);
        // Years 5 and 12345 check that format writes the year exactly as Qt does at both ends of
        // the range.
        QTest::newRow("year 5") << utc(5, 3, 1, 12, 0);
        QTest::newRow("year 12345") << utc(12345, 3, 1, 12, 0);
    }
    void formatUtc()
    {
        QFETCH(QDateTime, time);
        QCOMPARE(IsoDateTime::format(time), time.toString(kFormat) + QLatin1Char('Z'));
    }
};

QTEST_GUILESS_MAIN(TestIsoDateTime)
#include "tst_iso_date_time.moc"
