// Cached mail records: JSON keys and order, defaults for missing values, wrong JSON types, round trips.

#include "mail/store/records/cached_mail_folder.h"
#include "mail/store/records/cached_mail_message.h"
#include "mail/store/records/mail_message_page.h"
#include "mail/store/records/mail_record_format_error.h"
#include "mail/store/records/mail_sync_state.h"
#include "mail/store/records/pending_mail_operation.h"
#include "store_test_data.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

// Registering the enum as a metatype is what lets pendingTypeNames_data use it as a QTest column
// and pendingTypeNames read it back with QFETCH.
Q_DECLARE_METATYPE(PendingMailOperationType)

namespace {
// Keys are collected in iteration order. Because Json is ordered_json, that order is the insertion
// order, so the comparisons check the order toJson writes as well as which keys it writes.
QStringList keysOf(const Json &json)
{
    QStringList keys;
    for (auto it = json.begin(); it != json.end(); ++it) {
        keys.append(QString::fromStdString(it.key()));
    }
    return keys;
}
} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies rows to the slot of the
// same name without the suffix, and that slot then runs once per row.
class MailCoreRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void jsonKeysAreColumnNamesInOrder();
    void messageDefaultsForMissingValues();
    void messageValuesFromColumns();
    void roundTripKeepsEveryField();
    void absentOptionalsAreWrittenAsNull();
    void wrongJsonTypeIsAnError_data();
    void wrongJsonTypeIsAnError();
    void pendingTypeNames_data();
    void pendingTypeNames();
    void hasBody_data();
    void hasBody();
    void copyWithChangesOnlySeen();
    void messagePage();
};

// These lists fix both the names and the order of every record's keys. Adding, renaming or moving
// a field in any toJson means updating the matching list here.
void MailCoreRecordsTest::jsonKeysAreColumnNamesInOrder()
{
    using namespace StoreTestData;
    QCOMPARE(keysOf(message(QStringLiteral("a"), QStringLiteral("INBOX"), 1).toJson()),
             QStringList({"account_id", "folder_path", "uid", "message_id", "subject", "sender_name",
                          "sender_email", "preview", "received_at", "is_seen", "is_flagged",
                          "has_attachments", "body_text", "body_html", "updated_at", "recipients"}));
    QCOMPARE(keysOf(folder(QStringLiteral("a"), QStringLiteral("INBOX"), QStringLiteral("Inbox")).toJson()),
             QStringList({"account_id", "path", "display_name", "special_use", "unread_count",
                          "message_count", "updated_at"}));
    QCOMPARE(keysOf(syncState(QStringLiteral("a"), QStringLiteral("INBOX"), 1).toJson()),
             QStringList({"account_id", "folder_path", "last_uid", "uid_validity", "uid_next",
                          "highest_mod_sequence", "message_count", "last_synced_at"}));
    QCOMPARE(
        keysOf(pending(QStringLiteral("p"), QStringLiteral("a")).toJson()),
        QStringList({"id", "type", "account_id", "folder_path", "uid", "created_at", "attempts", "payload"}));
}

void MailCoreRecordsTest::messageDefaultsForMissingValues()
{
    // The input has only an updated_at that is not a date and a null subject. Neither is an error:
    // subject becomes an empty string and updatedAt falls back to epoch 0 in UTC. Every missing
    // key takes its default, with folder "INBOX", uid 0 and the optionals left empty.
    const auto m = CachedMailMessage::fromJson(Json{{"updated_at", "not a date"}, {"subject", nullptr}});
    QCOMPARE(m.folderPath, QStringLiteral("INBOX"));
    QCOMPARE(m.accountId, QString());
    QCOMPARE(m.uid, 0);
    QCOMPARE(m.subject, QString());
    QVERIFY(!m.messageId && !m.receivedAt && !m.bodyText && !m.bodyHtml);
    QCOMPARE(m.updatedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    QVERIFY(!m.isSeen && !m.isFlagged && !m.hasAttachments);

    // An empty object is enough for a sync state: the folder again defaults to "INBOX" and every
    // optional counter stays absent.
    const auto s = MailSyncState::fromJson(Json::object());
    QCOMPARE(s.folderPath, QStringLiteral("INBOX"));
    QCOMPARE(s.lastUid, 0);
    QVERIFY(!s.uidValidity && !s.uidNext && !s.highestModSequence && !s.messageCount && !s.lastSyncedAt);

    // A missing type falls back to markSeen. The payload defaults to an empty object, not to null.
    const auto o = PendingMailOperation::fromJson(Json::object());
    QCOMPARE(o.type, PendingMailOperationType::markSeen);
    QCOMPARE(o.folderPath, QStringLiteral("INBOX"));
    QCOMPARE(o.payload, Json::object());
    QCOMPARE(o.createdAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

void MailCoreRecordsTest::messageValuesFromColumns()
{
    // Booleans are true only for 1; numbers are truncated; local times read back as written.
    const auto m = CachedMailMessage::fromJson(Json{{"uid", 12.9},
                                                    {"is_seen", 1},
                                                    {"is_flagged", 2},
                                                    {"has_attachments", true},
                                                    {"received_at", "2026-12-16T08:05:00.000"},
                                                    {"updated_at", "2026-12-16T07:05:00.123456Z"}});
    QCOMPARE(m.uid, 12);
    QVERIFY(m.isSeen);
    // A flag of 2 is false, but the next check shows a JSON true is accepted as true as well.
    QVERIFY(!m.isFlagged);
    QVERIFY(m.hasAttachments);
    // received_at has no zone, so it is read as local time. updated_at ends in Z and carries
    // microseconds: 123456 µs keeps only 123 ms, in UTC.
    QCOMPARE(*m.receivedAt, QDateTime(QDate(2026, 12, 16), QTime(8, 5), Qt::LocalTime));
    QCOMPARE(m.updatedAt, QDateTime(QDate(2026, 12, 16), QTime(7, 5, 0, 123), Qt::UTC));
    // Writing back gives the same zone-less local text, with three fraction digits.
    QCOMPARE(m.toJson()["received_at"], Json("2026-12-16T08:05:00.000"));
}

void MailCoreRecordsTest::roundTripKeepsEveryField()
{
    using namespace StoreTestData;
    // The address, the folder path with a slash and the explicit received_at give the round trip
    // values that the defaults would not.
    auto m = message(QStringLiteral("a@example.org"), QStringLiteral("Work/2026"), 99,
                     QStringLiteral("2026-03-04T05:06:07.089"));
    // Setting bodyHtml puts a present optional body through the round trip as well.
    m.bodyHtml = QStringLiteral("<p>hi</p>");
    QCOMPARE(CachedMailMessage::fromJson(m.toJson()), m);
    const auto f = folder(QStringLiteral("a@example.org"), QStringLiteral("INBOX"), QStringLiteral("Inbox"));
    QCOMPARE(CachedMailFolder::fromJson(f.toJson()), f);
    const auto s = syncState(QStringLiteral("a@example.org"), QStringLiteral("INBOX"), 120);
    QCOMPARE(MailSyncState::fromJson(s.toJson()), s);
    const auto o = pending(QStringLiteral("op-1"), QStringLiteral("a@example.org"));
    QCOMPARE(PendingMailOperation::fromJson(o.toJson()), o);
    // Through text as well, as the legacy file and the database hold it.
    QCOMPARE(CachedMailMessage::fromJson(Json::parse(m.toJson().dump())), m);
}

void MailCoreRecordsTest::absentOptionalsAreWrittenAsNull()
{
    // A default message writes its absent optionals as explicit JSON null keys rather than leaving
    // them out. Its booleans are written as the integer 0, not false, and its default folder is
    // written out too.
    const Json json = CachedMailMessage().toJson();
    QVERIFY(json["message_id"].is_null());
    QVERIFY(json["received_at"].is_null());
    QVERIFY(json["body_text"].is_null());
    QCOMPARE(json["is_seen"], Json(0));
    QCOMPARE(json["folder_path"], Json("INBOX"));
    QVERIFY(MailSyncState().toJson()["uid_validity"].is_null());
    QVERIFY(PendingMailOperation().toJson()["uid"].is_null());
}

void MailCoreRecordsTest::wrongJsonTypeIsAnError_data()
{
    // Each row names the decoder to use and gives JSON text with one key of the wrong JSON type,
    // or a top level that is not an object. Compare with the tolerant cases above. The number 12.9
    // is accepted for uid but the text "12" throws. The number 1 works as a flag but the text "1"
    // throws. A payload must be an object, not a string holding one. true works for is_seen but
    // throws for attempts.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::newRow("message uid as text") << "message"
                                         << "{\"uid\": \"12\"}";
    QTest::newRow("message subject as number") << "message"
                                               << "{\"subject\": 5}";
    QTest::newRow("message flag as text") << "message"
                                          << "{\"is_seen\": \"1\"}";
    QTest::newRow("message date as number") << "message"
                                            << "{\"updated_at\": 1700000000}";
    QTest::newRow("message not an object") << "message"
                                           << "[1, 2]";
    QTest::newRow("folder count as text") << "folder"
                                          << "{\"unread_count\": \"3\"}";
    QTest::newRow("state uid validity as list") << "state"
                                                << "{\"uid_validity\": [1]}";
    QTest::newRow("operation payload as text") << "operation"
                                               << "{\"payload\": \"{}\"}";
    QTest::newRow("operation attempts as bool") << "operation"
                                                << "{\"attempts\": true}";
}

void MailCoreRecordsTest::wrongJsonTypeIsAnError()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    const Json value = Json::parse(json.toStdString());
    // Any record name other than message, folder or state goes to the operation decoder. In these
    // rows that is only "operation".
    const auto decode = [&] {
        if (record == QLatin1String("message")) {
            CachedMailMessage::fromJson(value);
        } else if (record == QLatin1String("folder")) {
            CachedMailFolder::fromJson(value);
        } else if (record == QLatin1String("state")) {
            MailSyncState::fromJson(value);
        } else {
            PendingMailOperation::fromJson(value);
        }
    };
    // The case passes only if a MailRecordFormatError escapes. Decoding without an exception fails
    // it, and so does an exception of another type.
    QVERIFY_THROWS_EXCEPTION(MailRecordFormatError, decode());
}

void MailCoreRecordsTest::pendingTypeNames_data()
{
    // The columns are the name as read from JSON, the enum value it must parse to, and the name
    // toJson must write back.
    QTest::addColumn<QString>("name");
    QTest::addColumn<PendingMailOperationType>("type");
    QTest::addColumn<QString>("written");
    QTest::newRow("markSeen") << "markSeen" << PendingMailOperationType::markSeen << "markSeen";
    QTest::newRow("markUnseen") << "markUnseen" << PendingMailOperationType::markUnseen << "markUnseen";
    QTest::newRow("setFlagged") << "setFlagged" << PendingMailOperationType::setFlagged << "setFlagged";
    QTest::newRow("move") << "move" << PendingMailOperationType::move << "move";
    // The enum member carries a trailing underscore because delete is a C++ keyword. Its written
    // name is plain "delete".
    QTest::newRow("delete") << "delete" << PendingMailOperationType::delete_ << "delete";
    QTest::newRow("send") << "send" << PendingMailOperationType::send << "send";
    // An unknown name, or a known one in the wrong case, parses as markSeen and is then written as
    // "markSeen". Matching is case-sensitive.
    QTest::newRow("unknown archive") << "archive" << PendingMailOperationType::markSeen << "markSeen";
    QTest::newRow("wrong case") << "Move" << PendingMailOperationType::markSeen << "markSeen";
}

void MailCoreRecordsTest::pendingTypeNames()
{
    QFETCH(QString, name);
    QFETCH(PendingMailOperationType, type);
    QFETCH(QString, written);
    const auto o = PendingMailOperation::fromJson(Json{{"type", name.toStdString()}});
    QCOMPARE(o.type, type);
    QCOMPARE(o.toJson()["type"], Json(written.toStdString()));
}

void MailCoreRecordsTest::hasBody_data()
{
    // The QVariant columns let an invalid variant stand for an absent body, as distinct from an
    // empty string. Only valid values are assigned below.
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("html");
    QTest::addColumn<bool>("expected");
    QTest::newRow("none") << QVariant() << QVariant() << false;
    // Text made only of whitespace does not count as a body.
    QTest::newRow("spaces only, no html") << QVariant(QStringLiteral("   \n\t")) << QVariant() << false;
    QTest::newRow("blank both") << QVariant(QStringLiteral(" ")) << QVariant(QStringLiteral("  ")) << false;
    QTest::newRow("text") << QVariant(QStringLiteral("hi")) << QVariant() << true;
    QTest::newRow("html") << QVariant() << QVariant(QStringLiteral("<p>x</p>")) << true;
}

void MailCoreRecordsTest::hasBody()
{
    QFETCH(QVariant, text);
    QFETCH(QVariant, html);
    QFETCH(bool, expected);
    CachedMailMessage m;
    if (text.isValid()) {
        m.bodyText = text.toString();
    }
    if (html.isValid()) {
        m.bodyHtml = html.toString();
    }
    QCOMPARE(m.hasBody(), expected);
}

void MailCoreRecordsTest::copyWithChangesOnlySeen()
{
    // The helper's message starts unseen, and this is checked first so that copyWith(true) makes a
    // visible change.
    const auto m = StoreTestData::message(QStringLiteral("a"), QStringLiteral("INBOX"), 3);
    QVERIFY(!m.isSeen);
    auto expected = m;
    expected.isSeen = true;
    // copyWith(true) changes isSeen and nothing else. Called with no argument, it returns a copy
    // equal to the original.
    QCOMPARE(m.copyWith(true), expected);
    QCOMPARE(m.copyWith(), m);
}

void MailCoreRecordsTest::messagePage()
{
    MailMessagePage page;
    QVERIFY(page.isEmpty());
    QVERIFY(!page.hasMore);
    MailMessageItem::Fields fields;
    fields.subject = QStringLiteral("Hello");
    // The braces give the list of items first, then hasMore.
    const MailMessagePage full{{MailMessageItem(fields)}, true};
    QVERIFY(!full.isEmpty());
    // A page built the same way compares equal, and it differs from the empty default page.
    QCOMPARE(full, (MailMessagePage{{MailMessageItem(fields)}, true}));
    QVERIFY(!(full == page));
}

QTEST_GUILESS_MAIN(MailCoreRecordsTest)
#include "tst_mail_core_records.moc"
