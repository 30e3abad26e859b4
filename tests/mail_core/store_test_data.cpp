/*
 * Fixture builders for store tests. Each returns a fully filled record whose fields come from its
 * arguments, so a test can compare what the store returns with a second call that uses the same
 * arguments. createOldDatabase writes an earlier schema with one row per table at a chosen user
 * version. legacyCacheJson returns a JSON cache that mixes complete entries with partial and
 * malformed ones. None of the builders depends on another being called first.
 */
#include "store_test_data.h"

#include "foundation/storage/iso_date_time.h"
#include "mail/store/sqlite/sqlite_database.h"

namespace StoreTestData {

QDateTime at(const QString &isoLocal)
{
    // The input must be a string IsoDateTime::parse accepts, because the result is dereferenced
    // without a check.
    return *IsoDateTime::parse(isoLocal);
}

// The uid drives every field that varies, so two calls with the same arguments give equal records.
CachedMailMessage message(const QString &account, const QString &folder, qint64 uid,
                          const QString &receivedAt)
{
    CachedMailMessage m;
    m.accountId = account;
    m.folderPath = folder;
    m.uid = uid;
    m.messageId = QStringLiteral("<m%1@example.org>").arg(uid);
    // The subject contains non-ASCII letters and a dash, so every stored message round-trips
    // non-ASCII text.
    m.subject = QStringLiteral("Subject %1 – Përshëndetje").arg(uid);
    m.senderName = QStringLiteral("Sender %1").arg(uid);
    m.senderEmail = QStringLiteral("sender%1@example.org").arg(uid);
    m.preview = QStringLiteral("Preview of message %1").arg(uid);
    // An empty receivedAt leaves the date unset, which lets tests cover messages with no date.
    if (!receivedAt.isEmpty()) {
        m.receivedAt = at(receivedAt);
    }
    // The flags follow from the uid: uid 6 is seen and flagged but has no attachments, uid 15 is
    // flagged with attachments but unseen, and uid 0 sets all three.
    m.isSeen = uid % 2 == 0;
    m.isFlagged = uid % 3 == 0;
    m.hasAttachments = uid % 5 == 0;
    m.bodyText = QStringLiteral("Body %1").arg(uid);
    // Milliseconds are included, so a store that drops them fails the comparison.
    m.updatedAt = at(QStringLiteral("2026-01-02T03:04:05.678"));
    // The recipients are one string holding two entries, one of them with a quoted display name.
    m.recipients = QStringLiteral("\"Ana\" <ana@example.org>, bob@example.org");
    return m;
}

CachedMailFolder folder(const QString &account, const QString &path, const QString &displayName)
{
    CachedMailFolder f;
    f.accountId = account;
    f.path = path;
    f.displayName = displayName;
    f.specialUse = QStringLiteral("folder");
    f.unreadCount = 2;
    f.messageCount = 10;
    f.updatedAt = at(QStringLiteral("2026-01-02T03:04:05.000"));
    return f;
}

MailSyncState syncState(const QString &account, const QString &folder, qint64 lastUid)
{
    MailSyncState s;
    s.accountId = account;
    s.folderPath = folder;
    s.lastUid = lastUid;
    // This value is above the largest signed 32-bit integer, so it only survives 64-bit storage.
    s.uidValidity = 4294967295LL;
    // uidNext is always one past lastUid; for example, 41 gives 42.
    s.uidNext = lastUid + 1;
    s.highestModSequence = 9007199254740993LL;
    s.messageCount = 42;
    s.lastSyncedAt = at(QStringLiteral("2026-01-02T03:04:05.000"));
    return s;
}

PendingMailOperation pending(const QString &id, const QString &account)
{
    PendingMailOperation o;
    o.id = id;
    o.type = PendingMailOperationType::move;
    o.accountId = account;
    o.folderPath = QStringLiteral("INBOX");
    o.uid = 7;
    o.createdAt = at(QStringLiteral("2026-01-02T03:04:05.000"));
    o.attempts = 1;
    // The payload holds a nested object, so it has to be stored and read back as real JSON.
    o.payload = {{"target", "Archive"}, {"nested", {{"a", 1}}}};
    return o;
}

// Version 1 gets the four base tables and two indexes, and version 2 or higher adds three more
// indexes. One row per table is then added and the version number is written last.
void createOldDatabase(const QString &path, int version)
{
    auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWriteCreate);
    db->exec(
        "CREATE TABLE folders (account_id TEXT NOT NULL, path TEXT NOT NULL, display_name TEXT NOT NULL, "
        "special_use TEXT, unread_count INTEGER NOT NULL DEFAULT 0, message_count INTEGER NOT NULL DEFAULT "
        "0, updated_at TEXT NOT NULL, PRIMARY KEY (account_id, path))");
    db->exec(
        "CREATE TABLE messages (account_id TEXT NOT NULL, folder_path TEXT NOT NULL, uid INTEGER NOT NULL, "
        "message_id TEXT, subject TEXT NOT NULL DEFAULT '', sender_name TEXT NOT NULL DEFAULT '', "
        "sender_email TEXT NOT NULL DEFAULT '', preview TEXT NOT NULL DEFAULT '', received_at TEXT, "
        "is_seen INTEGER NOT NULL DEFAULT 0, is_flagged INTEGER NOT NULL DEFAULT 0, "
        "has_attachments INTEGER NOT NULL DEFAULT 0, body_text TEXT, body_html TEXT, "
        "updated_at TEXT NOT NULL, PRIMARY KEY (account_id, folder_path, uid))");
    db->exec("CREATE TABLE sync_states (account_id TEXT NOT NULL, folder_path TEXT NOT NULL, "
             "last_uid INTEGER NOT NULL DEFAULT 0, uid_validity INTEGER, uid_next INTEGER, "
             "highest_mod_sequence INTEGER, message_count INTEGER, last_synced_at TEXT, "
             "PRIMARY KEY (account_id, folder_path))");
    db->exec(
        "CREATE TABLE pending_actions (id TEXT PRIMARY KEY, type TEXT NOT NULL, account_id TEXT NOT NULL, "
        "folder_path TEXT NOT NULL, uid INTEGER, created_at TEXT NOT NULL, attempts INTEGER NOT NULL "
        "DEFAULT 0, payload_json TEXT NOT NULL DEFAULT '{}')");
    db->exec(
        "CREATE INDEX idx_messages_folder_date ON messages(account_id, folder_path, received_at DESC, uid "
        "DESC)");
    db->exec("CREATE INDEX idx_pending_created ON pending_actions(created_at)");
    if (version >= 2) {
        db->exec(
            "CREATE INDEX idx_messages_account_date ON messages(account_id, received_at DESC, uid DESC)");
        db->exec("CREATE INDEX idx_messages_attachment ON messages(account_id, has_attachments, received_at "
                 "DESC)");
        db->exec("CREATE INDEX idx_pending_account_created ON pending_actions(account_id, created_at)");
    }
    db->exec("INSERT INTO folders VALUES ('a@example.org', 'INBOX', 'Inbox', 'inbox', 1, 3, "
             "'2025-05-01T10:00:00.000')");
    // Only the required columns are given, so every other message column takes its schema default.
    db->exec("INSERT INTO messages (account_id, folder_path, uid, subject, updated_at) VALUES "
             "('a@example.org', 'INBOX', 5, 'old', '2025-05-01T10:00:00.000')");
    db->exec(
        "INSERT INTO sync_states (account_id, folder_path, last_uid) VALUES ('a@example.org', 'INBOX', 5)");
    // The operation type is stored as plain text in this older schema.
    db->exec("INSERT INTO pending_actions (id, type, account_id, folder_path, uid, created_at) VALUES "
             "('p1', 'markSeen', 'a@example.org', 'INBOX', 5, '2025-05-01T10:00:00.000')");
    db->setUserVersion(version);
}

// Alongside valid entries: a folder entry that is not an object, a message without folder_path
// with a fractional uid and an unparseable date, a message with only body_html and no updated_at,
// and an operation without folder_path carrying a nested payload.
QByteArray legacyCacheJson()
{
    return R"({
  "folders": [
    {"account_id": "a@example.org", "path": "INBOX", "display_name": "Inbox", "special_use": "inbox",
     "unread_count": 2, "message_count": 3, "updated_at": "2025-03-01T08:00:00.000"},
    {"account_id": "b@example.org", "path": "Sent", "display_name": "Sent", "special_use": "sent",
     "unread_count": 0, "message_count": 1, "updated_at": "2025-03-01T08:00:00.000"},
    "not an object"
  ],
  "messages": [
    {"account_id": "a@example.org", "folder_path": "INBOX", "uid": 1, "subject": "One", "is_seen": 1,
     "received_at": "2025-03-01T07:00:00.000", "updated_at": "2025-03-01T08:00:00.000"},
    {"account_id": "a@example.org", "uid": 2.9, "subject": "Two", "updated_at": "not a date"},
    {"account_id": "b@example.org", "folder_path": "Sent", "uid": 3, "body_html": "<p>x</p>"}
  ],
  "sync_states": [
    {"account_id": "a@example.org", "folder_path": "INBOX", "last_uid": 2, "uid_validity": 77}
  ],
  "operations": [
    {"id": "op1", "type": "archive", "account_id": "a@example.org", "uid": 1,
     "created_at": "2025-03-01T08:00:00.000", "attempts": 2, "payload": {"k": [1, 2]}}
  ]
})";
}

} // namespace StoreTestData
