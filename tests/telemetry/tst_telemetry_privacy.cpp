#include "foundation/telemetry/analytics_service.h"
#include "foundation/telemetry/telemetry_event.h"
#include "foundation/telemetry/telemetry_privacy_guard.h"

#include <QJsonArray>
#include <QTest>

// What may leave the machine: hostile texts through the guard, attributes by name, and the event records.
class TestTelemetryPrivacy : public QObject {
    Q_OBJECT

    TelemetryPrivacyGuard guard{{QStringLiteral("jdoe"), QStringLiteral("Jane.Doe")}};

private slots:
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("gone"); // must not survive in any case

        QTest::newRow("address") << "send failed for ana.berisha+work@mail.example.al today"
                                 << "send failed for [email] today" << QStringList{"ana.berisha"};
        QTest::newRow("two addresses in brackets")
            << "<a@b.io>, \"X\" <x.y@z.co.uk>"
            << "<[email]>, \"X\" <[email]>" << QStringList{"a@b", "x.y"};
        QTest::newRow("ipv4") << "connect 192.168.10.254:993 refused"
                              << "connect [ip]:993 refused" << QStringList{"192.168"};
        QTest::newRow("ipv6") << "from 2001:db8:85a3::8a2e:370:7334 port 1"
                              << "from [ip] port 1" << QStringList{"2001:db8", "7334"};
        QTest::newRow("bearer") << "Authorization: Bearer eyJhbGciOi.abc123.def"
                                << "Authorization: Bearer [redacted]" << QStringList{"eyJhbGciOi"};
        QTest::newRow("basic") << "Authorization: Basic dXNlcjpzZWNyZXQ="
                               << "Authorization: Basic [redacted]" << QStringList{"dXNlcjpzZWNyZXQ"};
        QTest::newRow("password=") << "login with password=hunter2! failed"
                                   << "login with password=[redacted] failed" << QStringList{"hunter2"};
        QTest::newRow("Password: spaced") << "PASSWORD :  s3cr3t"
                                          << "password=[redacted]" << QStringList{"s3cr3t"};
        QTest::newRow("json secret") << R"({"access_token":"ya29.a0AfH6SMB","x":1})"
                                     << R"({"access_token":"[redacted]","x":1})" << QStringList{"ya29"};
        QTest::newRow("query token") << "GET /cb?code=1&refresh_token=1//0gAbC-dEf&x=2"
                                     << "GET /cb?code=1&refresh_token=[redacted]&x=2" << QStringList{"0gAbC"};
        QTest::newRow("albanian password") << "fjalëkalimi: Tirana2026"
                                           << "fjalëkalimi: [redacted]" << QStringList{"Tirana2026"};
        QTest::newRow("credentials in an address")
            << "imaps://jdoe:pa55@imap.example.com:993/INBOX"
            << "imaps://[redacted]@imap.example.com:993/INBOX" << QStringList{"pa55", "jdoe"};
        QTest::newRow("hex key") << "key 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08 bad"
                                 << "key [token] bad" << QStringList{"9f86d081"};
        QTest::newRow("jwt alone") << "t=eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dozjgNryP4J3jVmNHl0w5N"
                                   << "t=[token]" << QStringList{"eyJzdWIi"};
        QTest::newRow("opaque base64") << "session Zm9vYmFyQmF6UXV4MTIzNDU2Nzg5MEFCQ0RFRkdI end"
                                       << "session [token] end" << QStringList{"Zm9vYmFy"};
        QTest::newRow("linux home") << "open /home/jdoe/.local/share/vontari/x.db failed"
                                    << "open /home/[user]/.local/share/vontari/x.db failed"
                                    << QStringList{"jdoe"};
        QTest::newRow("mac home") << "at /Users/Jane.Doe/Library/x"
                                  << "at /Users/[user]/Library/x" << QStringList{"Jane.Doe"};
        QTest::newRow("windows home") << R"(C:\Users\Jane.Doe\AppData\Roaming\x)"
                                      << R"(C:\Users\[user]\AppData\Roaming\x)" << QStringList{"Jane.Doe"};
        QTest::newRow("user name alone") << "owner JDOE, host build"
                                         << "owner [user], host build" << QStringList{"JDOE"};
        QTest::newRow("harmless stays")
            << "MailboxController::logoutAll at line 42 (timeout 12 s)"
            << "MailboxController::logoutAll at line 42 (timeout 12 s)" << QStringList{};
        QTest::newRow("times stay") << "at 10:20:30 step 3"
                                    << "at 10:20:30 step 3" << QStringList{};
        QTest::newRow("all at once") << "jane@example.com from 10.0.0.1 with Bearer abc password:xyz"
                                     << "[email] from [ip] with Bearer [redacted] password=[redacted]"
                                     << QStringList{"jane@", "10.0.0.1", "abc", "xyz"};
    }
    void hostileTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QStringList, gone);
        const QString clean = guard.sanitizeText(text);
        QCOMPARE(clean, expected);
        for (const QString &piece : gone)
            QVERIFY2(!clean.contains(piece, Qt::CaseInsensitive), qPrintable(piece));
    }

    void textsAreCutAfterRedaction()
    {
        const QString long600 = QString(600, QLatin1Char('x'));
        QCOMPARE(guard.sanitizeText(long600).size(), 500);
        QCOMPARE(guard.sanitizeText(long600, 4000).size(), 600);
        // The address is replaced before the cut, so no piece of it is left at the edge.
        const QString edge = QString(495, QLatin1Char('y')) + QStringLiteral(" someone@example.org");
        QCOMPARE(guard.sanitizeText(edge), QString(495, QLatin1Char('y')) + QStringLiteral(" [ema"));
    }

    void attributes()
    {
        const QJsonObject in{{"userEmail", "a@b.c"},
                             {"Recipient_IP", "1.2.3.4"},
                             {"ACCESS_TOKEN", "t"},
                             {"message_body", "hi"},
                             {"attachmentName", "cv.pdf"},
                             {"Error", QString(1500, QLatin1Char('x')) + " a@b.cd"},
                             {"stack", QString(5000, QLatin1Char('s'))},
                             {"screen", QString(200, QLatin1Char('m'))},
                             {"count", 3},
                             {"ok", true},
                             {"nothing", QJsonValue::Null},
                             {"list", QJsonArray{1, 2}},
                             {"map", QJsonObject{{"a", 1}}}};
        const QJsonObject out = guard.sanitizeAttributes(in);
        QCOMPARE(out.keys(), (QStringList{"Error", "count", "nothing", "ok", "screen", "stack"}));
        QCOMPARE(out.value("Error").toString(), QString(1000, QLatin1Char('x')));
        QCOMPARE(out.value("stack").toString().size(), 4000);
        QCOMPARE(out.value("screen").toString().size(), 160);
        QCOMPARE(out.value("count").toInt(), 3);
        QVERIFY(out.value("nothing").isNull());
    }

    void fingerprints()
    {
        const QString a = AnalyticsService::fingerprintOf(QStringLiteral("IMAP timeout"));
        QCOMPARE(a.size(), 24);
        QCOMPARE(a, AnalyticsService::fingerprintOf(QStringLiteral("IMAP timeout")));
        QVERIFY(a != AnalyticsService::fingerprintOf(QStringLiteral("SMTP timeout")));
        QCOMPARE(
            AnalyticsService::installationIdOf(QStringLiteral("vontari-ins"), QStringLiteral("d")).size(),
            64);
    }

    void eventsReadLeniently()
    {
        TelemetryEvent event;
        event.type = QStringLiteral("performance");
        event.name = QStringLiteral("foreground_session");
        event.occurredAt = QDateTime(QDate(2026, 12, 17), QTime(9, 30, 1, 250), Qt::UTC);
        event.durationMs = 1234;
        event.success = true;
        QCOMPARE(event.toJson().value("occurred_at").toString(), QStringLiteral("2026-12-17T09:30:01.250Z"));
        QVERIFY(!event.toJson().contains("attributes"));
        QCOMPARE(TelemetryEvent::fromJson(event.toJson()), event);

        const TelemetryEvent odd = TelemetryEvent::fromJson(QJsonObject{
            {"occurred_at", "yesterday"}, {"duration_ms", "12x"}, {"success", "yes"}, {"attributes", 3}});
        QCOMPARE(odd.type, QStringLiteral("unknown"));
        QCOMPARE(odd.name, QStringLiteral("unknown"));
        QCOMPARE(odd.occurredAt.toMSecsSinceEpoch(), 0);
        QVERIFY(!odd.durationMs && !odd.success && odd.attributes.isEmpty());
        QCOMPARE(TelemetryEvent::fromJson(QJsonObject{{"duration_ms", "77"}}).durationMs, 77);
    }
};

QTEST_GUILESS_MAIN(TestTelemetryPrivacy)
#include "tst_telemetry_privacy.moc"
