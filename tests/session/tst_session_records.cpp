/*
 * Tests the JSON records and codecs behind stored session data without any store. It checks each
 * record's fromJson on valid, partial and wrongly typed input, toJson round trips and key order,
 * and the account list decoder with its de-duplication. It also covers the legacy account id,
 * swipe action names and labels, and IsoDateTime parsing. Data-driven slots pair a _data table
 * with a body that parses each row's JSON text and checks fields with QTEST. The records use
 * nlohmann's ordered_json, so toJson keeps insertion order, which the key-order checks rely on.
 */
#include "foundation/account/account_list_codec.h"
#include "foundation/account/stored_account.h"
#include "foundation/localization.h"
#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"
#include "foundation/storage/local_compose_draft.h"
#include "foundation/storage/notification_preferences.h"
#include "foundation/storage/privacy_preferences.h"
#include "foundation/storage/security_preferences.h"
#include "foundation/storage/stored_mail_notification.h"
#include "foundation/storage/swipe_preferences.h"

#include <QTest>

using Json = nlohmann::ordered_json;

namespace {
// Throws on invalid JSON, so it is only used with literal texts that parse.
Json parse(const char *text)
{
    return Json::parse(text);
}
} // namespace

class TestSessionRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedAccountReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("imapPort");
        QTest::addColumn<int>("smtpPort");
        QTest::addColumn<QString>("imapSecurity");
        QTest::addColumn<QString>("smtpHost");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("credentials");

        // Only the email, password and IMAP host are given. Ports default to 993 and 465, security
        // to ssl, the SMTP host to the IMAP host, and the platform to unknown.
        QTest::newRow("defaults") << R"({"email":"a@b.c","mail_password":"p","imap_host":"imap.b.c"})" << 993
                                  << 465 << "ssl"
                                  << "imap.b.c"
                                  << "unknown" << true;
        // Port strings are parsed as integers after trimming: "143" gives 143 and " 587 " gives
        // 587.
        QTest::newRow("numeric strings")
            << R"({"email":"a@b.c","mail_password":"p","imap_host":"h","imap_port":"143","smtp_port":" 587 "})"
            << 143 << 587 << "ssl"
            << "h"
            << "unknown" << true;
        // Text that does not parse as a whole number falls back to the default port instead of
        // rejecting the record. The next row shows the same for a number with a fraction.
        QTest::newRow("bad port text")
            << R"({"email":"a@b.c","mail_password":"p","imap_host":"h","imap_port":"x1"})" << 993 << 465
            << "ssl"
            << "h"
            << "unknown" << true;
        QTest::newRow("fractional port")
            << R"({"email":"a@b.c","mail_password":"p","imap_host":"h","imap_port":1.5})" << 993 << 465
            << "ssl"
            << "h"
            << "unknown" << true;
        // Security names are lower-cased. An SMTP host made only of spaces counts as missing and
        // falls back to the IMAP host.
        QTest::newRow("security lower-cased, blank smtp host")
            << R"({"email":"a@b.c","mail_password":"p","imap_host":"h","imap_security":"STARTTLS","smtp_host":"  "})"
            << 993 << 465 << "starttls"
            << "h"
            << "unknown" << true;
        // Numbers in string fields become their text: platform 7 reads as "7", and password 12345
        // still counts as a credential.
        QTest::newRow("numbers in string fields")
            << R"({"email":"a@b.c","mail_password":12345,"imap_host":"h","platform":7})" << 993 << 465
            << "ssl"
            << "h"
            << "7" << true;
        // Port 0 is kept as given, but the account then has no mailbox credentials.
        QTest::newRow("port zero") << R"({"email":"a@b.c","mail_password":"p","imap_host":"h","imap_port":0})"
                                   << 0 << 465 << "ssl"
                                   << "h"
                                   << "unknown" << false;
        // Without a password, there are no mailbox credentials.
        QTest::newRow("no password") << R"({"email":"a@b.c","imap_host":"h"})" << 993 << 465 << "ssl"
                                     << "h"
                                     << "unknown" << false;
    }
    void storedAccountReading()
    {
        QFETCH(QString, json);
        // Json::parse throws on bad text. Every row here is valid JSON, so only fromJson's
        // handling is under test.
        const StoredAccount a = StoredAccount::fromJson(Json::parse(json.toStdString()));
        QTEST(a.imapPort, "imapPort");
        QTEST(a.smtpPort, "smtpPort");
        QTEST(a.imapSecurity, "imapSecurity");
        QTEST(a.smtpHost, "smtpHost");
        QTEST(a.platform, "platform");
        QTEST(a.hasMailboxCredentials(), "credentials");
    }

    void storedAccountRoundTripKeepsKeyOrder()
    {
        StoredAccount a;
        a.email = QStringLiteral(" Ana@Example.com ");
        a.mailPassword = QStringLiteral("secret");
        a.imapHost = QStringLiteral("imap.example.com");
        a.smtpHost = QStringLiteral("smtp.example.com");
        // toJson writes every field, including the ones left empty, in the fixed order that the
        // expected list pins.
        const Json json = a.toJson();
        std::vector<std::string> keys;
        for (auto it = json.begin(); it != json.end(); ++it) {
            keys.push_back(it.key());
        }
        const std::vector<std::string> expected{
            "email",     "access_token",  "expires_at",    "server_name",   "server_type",
            "imap_host", "imap_port",     "imap_security", "mail_password", "smtp_host",
            "smtp_port", "smtp_security", "platform",      "device_name",   "last_login_at"};
        QCOMPARE(keys, expected);
        // Reading the JSON back gives an equal account, so the untrimmed email survives as
        // written.
        QCOMPARE(StoredAccount::fromJson(json), a);
        QCOMPARE(a.identity(), QStringLiteral("ana@example.com"));
    }

    void accountArrayDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("emails");
        // Blank text, invalid JSON and a top-level object all decode to an empty list rather than
        // an error.
        QTest::newRow("blank") << "  " << QStringList{};
        QTest::newRow("invalid") << "[{" << QStringList{};
        QTest::newRow("object") << R"({"email":"a@b.c"})" << QStringList{};
        // Entries that are not objects or that lack credentials are skipped one by one, and the
        // rest of the array is kept.
        QTest::newRow("skips non-objects and no credentials")
            << R"([1,"x",{"email":"a@b.c","mail_password":"p","imap_host":"h"},{"email":"n@b.c"}])"
            << QStringList{"a@b.c"};
        QTest::newRow("duplicates collapse: last wins at first position")
            << R"([{"email":"A@b.c","mail_password":"1","imap_host":"h"},
                   {"email":"x@b.c","mail_password":"p","imap_host":"h"},
                   {"email":" a@B.c ","mail_password":"2","imap_host":"h"}])"
            << QStringList{" a@B.c ", "x@b.c"};
    }
    void accountArrayDecoding()
    {
        QFETCH(QString, text);
        QStringList emails;
        for (const StoredAccount &a : AccountListCodec::decode(text)) {
            emails.append(a.email);
        }
        QTEST(emails, "emails");
    }

    void legacyAccountId()
    {
        // base64url of "ana@example.com" is "YW5hQGV4YW1wbGUuY29t"; padding is removed.
        QCOMPARE(AccountListCodec::legacyAccountId(QStringLiteral(" Ana@Example.com ")),
                 QStringLiteral("YW5hQGV4YW1wbGUuY29t"));
        QCOMPARE(AccountListCodec::legacyAccountId(QStringLiteral("a@b.co")), QStringLiteral("YUBiLmNv"));
        QVERIFY(!AccountListCodec::legacyAccountId(QStringLiteral("ab@c.d")).contains(QLatin1Char('=')));
    }

    void notificationPreferences_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("sound");
        QTest::newRow("missing members are true") << "{}" << true << true;
        QTest::newRow("values") << R"({"enabled":false,"sound":false})" << false << false;
        // A wrong type in one member discards the whole object: sound as a string also resets
        // enabled to true.
        QTest::newRow("wrong type resets all") << R"({"enabled":false,"sound":"no"})" << true << true;
        // A JSON array is treated like an empty object.
        QTest::newRow("not an object") << "[]" << true << true;
    }
    void notificationPreferences()
    {
        QFETCH(QString, json);
        const auto p = NotificationPreferences::fromJson(Json::parse(json.toStdString()));
        QTEST(p.enabled, "enabled");
        QTEST(p.sound, "sound");
        // preview and badge are absent from every row and stay true.
        QVERIFY(p.preview && p.badge);
    }

    void privacyPreferences()
    {
        QCOMPARE(PrivacyPreferences::fromJson(parse("{}")), PrivacyPreferences());
        const auto p = PrivacyPreferences::fromJson(parse(R"({"block_remote_images":true})"));
        // Setting one flag leaves the others at their defaults, which are true for tracking pixels
        // and for confirming external links.
        QVERIFY(p.blockRemoteImages && p.blockTrackingPixels && p.confirmExternalLinks);
        // A number where a boolean is expected resets the whole record to defaults, dropping even
        // the valid block_remote_images.
        QCOMPARE(
            PrivacyPreferences::fromJson(parse(R"({"block_remote_images":true,"block_tracking_pixels":1})")),
            PrivacyPreferences());
        // copyWith's second argument sets blockTrackingPixels, and nullopt leaves the first field
        // unchanged.
        QCOMPARE(p.copyWith(std::nullopt, false).blockTrackingPixels, false);
        QCOMPARE(PrivacyPreferences::fromJson(p.toJson()), p);
        // Usage reports: on unless turned off; written back as the user chose.
        QVERIFY(p.shareUsageData);
        const auto optedOut = PrivacyPreferences::fromJson(parse(R"({"share_usage_data":false})"));
        QVERIFY(!optedOut.shareUsageData && optedOut.confirmExternalLinks);
        QCOMPARE(PrivacyPreferences::fromJson(optedOut.toJson()), optedOut);
        // A string for share_usage_data likewise resets everything to defaults.
        QCOMPARE(PrivacyPreferences::fromJson(parse(R"({"share_usage_data":"no"})")), PrivacyPreferences());
    }

    void securityPreferences_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("pin");
        // Defaults are a 5-minute auto-lock with the PIN off.
        QTest::newRow("defaults") << "{}" << 5 << false;
        QTest::newRow("integer") << R"({"auto_lock_minutes":15,"pin_enabled":true})" << 15 << true;
        // Minutes given as numeric text are accepted: "30" gives 30.
        QTest::newRow("numeric text") << R"({"auto_lock_minutes":"30"})" << 30 << false;
        // Unparsable minutes fall back to 5 on their own, and the valid pin_enabled is still kept.
        QTest::newRow("unparsable minutes")
            << R"({"auto_lock_minutes":"soon","pin_enabled":true})" << 5 << true;
        // A wrongly typed boolean, unlike bad minutes, resets the whole record, so the valid
        // minutes value 1 is lost too.
        QTest::newRow("wrong boolean type") << R"({"auto_lock_minutes":1,"pin_enabled":"yes"})" << 5 << false;
    }
    void securityPreferences()
    {
        QFETCH(QString, json);
        const auto p = SecurityPreferences::fromJson(Json::parse(json.toStdString()));
        QTEST(p.autoLockMinutes, "minutes");
        QTEST(p.pinEnabled, "pin");
        // lockWhenBackgrounded is absent from every row and reads as true.
        QVERIFY(p.lockWhenBackgrounded);
        QCOMPARE(SecurityPreferences::fromJson(p.toJson()), p);
    }

    void swipePreferences_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("rightShort");
        QTest::addColumn<QString>("leftShort");
        QTest::addColumn<QString>("leftLong");
        // Defaults are toggleRead for right short, archive for left short and delete for left
        // long.
        QTest::newRow("defaults") << "{}"
                                  << "toggleRead"
                                  << "archive"
                                  << "delete";
        // markUnread is read as toggleRead.
        QTest::newRow("markUnread reads as toggleRead") << R"({"right_short":"markUnread"})"
                                                        << "toggleRead"
                                                        << "archive"
                                                        << "delete";
        // The older right_action and left_action keys fill right short and left short when the new
        // keys are missing.
        QTest::newRow("legacy keys") << R"({"right_action":"pin","left_action":"spam"})"
                                     << "pin"
                                     << "spam"
                                     << "delete";
        // When both are present, right_short wins over right_action.
        QTest::newRow("new keys win over legacy") << R"({"right_short":"snooze","right_action":"pin"})"
                                                  << "snooze"
                                                  << "archive"
                                                  << "delete";
        // An unknown name falls back to that slot's default, while "none" is a real action and is
        // kept.
        QTest::newRow("unknown names") << R"({"right_short":"explode","left_long":"none"})"
                                       << "toggleRead"
                                       << "archive"
                                       << "none";
    }
    void swipePreferences()
    {
        QFETCH(QString, json);
        const auto p = SwipePreferences::fromJson(Json::parse(json.toStdString()));
        QTEST(swipeActionName(p.rightShort), "rightShort");
        QTEST(swipeActionName(p.leftShort), "leftShort");
        QTEST(swipeActionName(p.leftLong), "leftLong");
        // Every row survives a round trip through toJson unchanged.
        QCOMPARE(SwipePreferences::fromJson(p.toJson()), p);
    }

    void swipeActionLabels()
    {
        // Twelve actions exist. The loop at the end checks that each one's name maps back to it.
        QCOMPARE(allSwipeActions().size(), 12);
        // Labels follow the language chosen with AppText::use. English is restored before the loop
        // and stays set afterwards.
        AppText::use(QStringLiteral("en"));
        QCOMPARE(label(SwipeAction::flag), QStringLiteral("Star"));
        QCOMPARE(label(SwipeAction::move), QStringLiteral("Move to folder"));
        AppText::use(QStringLiteral("sq"));
        QCOMPARE(label(SwipeAction::flag), QStringLiteral("Yll"));
        QCOMPARE(label(SwipeAction::markRead), QStringLiteral("Shëno si të lexuar"));
        QCOMPARE(label(SwipeAction::blockSender), QStringLiteral("Blloko dërguesin"));
        AppText::use(QStringLiteral("en"));
        for (const SwipeAction action : allSwipeActions()) {
            QCOMPARE(swipeActionFromName(swipeActionName(action)), action);
        }
    }

    void notificationRecord()
    {
        // An unparsable received_at falls back to IsoDateTime::localEpoch, and a missing is_read
        // falls back to false.
        const auto n = StoredMailNotification::fromJson(parse(R"({"id":"1","received_at":"nope"})"));
        QCOMPARE(n.receivedAt, IsoDateTime::localEpoch());
        QCOMPARE(n.isRead, false);
        // A wrongly typed is_read, unlike a bad date, throws std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 StoredMailNotification::fromJson(parse(R"({"id":"1","is_read":"yes"})")));
        StoredMailNotification full;
        full.id = QStringLiteral("n1");
        full.receivedAt = QDateTime(QDate(2026, 12, 16), QTime(8, 5), Qt::UTC);
        full.isRead = true;
        QCOMPARE(StoredMailNotification::fromJson(full.toJson()), full);
        // UTC times are written with milliseconds and a trailing Z.
        QCOMPARE(QString::fromStdString(full.toJson()["received_at"].get<std::string>()),
                 QStringLiteral("2026-12-16T08:05:00.000Z"));
    }

    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2026, 12, 16);
        // Text without a zone parses as local time, while a Z or an offset parses as UTC.
        QTest::newRow("local") << "2026-12-16T08:05:00.000" << QDateTime(d, QTime(8, 5), Qt::LocalTime);
        // Digits past milliseconds are dropped: .123456 keeps 123 ms.
        QTest::newRow("utc micro") << "2026-12-16T08:05:00.123456Z"
                                   << QDateTime(d, QTime(8, 5, 0, 123), Qt::UTC);
        // 10:05 at +02:00 is 08:05 UTC.
        QTest::newRow("offset") << "2026-12-16T10:05:00+02:00" << QDateTime(d, QTime(8, 5), Qt::UTC);
        // A date alone means midnight local time. The next row shows that a space may replace the
        // T and seconds may be left out.
        QTest::newRow("date only") << "2026-12-16" << QDateTime(d, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("space") << "2026-12-16 08:05" << QDateTime(d, QTime(8, 5), Qt::LocalTime);
        QTest::newRow("garbage") << "tomorrow" << QDateTime();
        // Month 13 makes the whole text unparsable, giving nullopt.
        QTest::newRow("bad month") << "2026-13-01" << QDateTime();
    }
    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = IsoDateTime::parse(text);
        // A nullopt result must line up with an invalid expected time.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // QDateTime equality compares instants only, so the spec is checked separately to tell
            // local results from UTC ones.
            QCOMPARE(parsed->timeSpec(), expected.timeSpec());
        }
    }

    // A time with an offset of its own (a message's Date) comes back as the same instant.
    void isoDateTimeWithOffsetRoundTrips()
    {
        const QDateTime sent = QDateTime(QDate(2025, 12, 17), QTime(21, 33, 20), Qt::OffsetFromUTC, 2 * 3600);
        // Only the instant is compared after the round trip, not the spec.
        const std::optional<QDateTime> back = IsoDateTime::parse(IsoDateTime::format(sent));
        QVERIFY(back);
        QCOMPARE(back->toUTC(), sent.toUTC());
        const QDateTime utc = sent.toUTC();
        // 21:33:20 at +02:00 is 19:33:20 UTC.
        QCOMPARE(IsoDateTime::format(utc), QStringLiteral("2025-12-17T19:33:20.000Z"));
        StoredMailNotification n;
        n.receivedAt = sent;
        // A notification's receivedAt keeps the same instant through toJson and fromJson.
        QCOMPARE(StoredMailNotification::fromJson(n.toJson()).receivedAt.toUTC(), sent.toUTC());
    }

    void composeDraft()
    {
        LocalComposeDraft d;
        d.accountEmail = QStringLiteral("a@b.c");
        d.body = QStringLiteral("  ");
        // A body of only spaces still counts as empty even with accountEmail set, while a subject
        // makes the draft non-empty.
        QVERIFY(d.isEmpty());
        d.subject = QStringLiteral("Hi");
        QVERIFY(!d.isEmpty());
        d.updatedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
        QCOMPARE(LocalComposeDraft::fromJson(d.toJson()), d);
        // account_email is the first key written.
        QCOMPARE(d.toJson().begin().key(), std::string("account_email"));
    }
};

QTEST_GUILESS_MAIN(TestSessionRecords)
#include "tst_session_records.moc"
