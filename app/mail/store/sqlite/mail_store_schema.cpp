#include "mail/store/sqlite/mail_store_schema.h"

#include "mail/store/sqlite/mail_store_exception.h"
#include "mail/store/sqlite/mail_store_search_sql.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_transaction.h"

#include <array>
#include <vector>

namespace MailStoreSchema {
namespace {

// The whole version-4 schema except the full-text parts, which come from MailStoreSearchSql. The
// last three indexes are the ones step 2 adds, so a new file and an upgraded one end with the same
// indexes.
constexpr std::array<const char *, 14> kCreate{
    "CREATE TABLE folders (account_id TEXT NOT NULL, path TEXT NOT NULL, display_name TEXT NOT NULL, "
    "special_use TEXT, unread_count INTEGER NOT NULL DEFAULT 0, message_count INTEGER NOT NULL DEFAULT 0, "
    "updated_at TEXT NOT NULL, PRIMARY KEY (account_id, path))",
    "CREATE TABLE messages (account_id TEXT NOT NULL, folder_path TEXT NOT NULL, uid INTEGER NOT NULL, "
    "message_id TEXT, subject TEXT NOT NULL DEFAULT '', sender_name TEXT NOT NULL DEFAULT '', "
    "sender_email TEXT NOT NULL DEFAULT '', preview TEXT NOT NULL DEFAULT '', received_at TEXT, "
    "is_seen INTEGER NOT NULL DEFAULT 0, is_flagged INTEGER NOT NULL DEFAULT 0, "
    "has_attachments INTEGER NOT NULL DEFAULT 0, body_text TEXT, body_html TEXT, updated_at TEXT NOT NULL, "
    "recipients TEXT NOT NULL DEFAULT '', PRIMARY KEY (account_id, folder_path, uid))",
    "CREATE TABLE sync_states (account_id TEXT NOT NULL, folder_path TEXT NOT NULL, "
    "last_uid INTEGER NOT NULL DEFAULT 0, uid_validity INTEGER, uid_next INTEGER, "
    "highest_mod_sequence INTEGER, message_count INTEGER, last_synced_at TEXT, "
    "PRIMARY KEY (account_id, folder_path))",
    "CREATE TABLE pending_actions (id TEXT PRIMARY KEY, type TEXT NOT NULL, account_id TEXT NOT NULL, "
    "folder_path TEXT NOT NULL, uid INTEGER, created_at TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, "
    "payload_json TEXT NOT NULL DEFAULT '{}')",
    "CREATE INDEX idx_messages_folder_date ON messages(account_id, folder_path, received_at DESC, uid DESC)",
    "CREATE INDEX idx_messages_message_id ON messages(message_id)",
    "CREATE INDEX idx_messages_sender ON messages(sender_email)",
    "CREATE INDEX idx_messages_subject ON messages(subject)",
    "CREATE INDEX idx_messages_unread ON messages(account_id, folder_path, is_seen)",
    "CREATE INDEX idx_messages_flagged ON messages(account_id, is_flagged)",
    "CREATE INDEX idx_pending_created ON pending_actions(created_at)",
    "CREATE INDEX idx_messages_account_date ON messages(account_id, received_at DESC, uid DESC)",
    "CREATE INDEX idx_messages_attachment ON messages(account_id, has_attachments, received_at DESC)",
    "CREATE INDEX idx_pending_account_created ON pending_actions(account_id, created_at)",
};

// Step N brings a database of version N-1 to version N.
struct MigrationStep {
    // Steps run in list order, so the list must stay sorted by this field.
    int toVersion;
    std::vector<const char *> statements;
};

// Built once, on first use, as a function-local static.
const std::vector<MigrationStep> &migrationSteps()
{
    static const std::vector<MigrationStep> steps{
        {2,
         {"CREATE INDEX IF NOT EXISTS idx_messages_account_date ON messages(account_id, received_at DESC, "
          "uid DESC)",
          "CREATE INDEX IF NOT EXISTS idx_messages_attachment ON messages(account_id, has_attachments, "
          "received_at DESC)",
          "CREATE INDEX IF NOT EXISTS idx_pending_account_created ON pending_actions(account_id, "
          "created_at)"}},
        // Messages cached before recipients were kept are fetched again from scratch.
        {3,
         {"ALTER TABLE messages ADD COLUMN recipients TEXT NOT NULL DEFAULT ''", "DELETE FROM messages",
          "DELETE FROM sync_states"}},
        // The full-text index (its statements are MailStoreSearchSql's), filled from the rows already cached.
        {4, {}},
    };
    return steps;
}

} // namespace

void configure(SqliteDatabase &db)
{
    db.exec("PRAGMA foreign_keys = ON");
    // journal_mode returns the mode actually in effect; a database that cannot use WAL, such as an
    // in-memory one, answers with another mode, which is refused here.
    const QString journal = db.queryText("PRAGMA journal_mode = WAL");
    if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        throw MailStoreException::openFailed(QStringLiteral("the database refused the WAL journal (") +
                                             journal + QLatin1Char(')'));
    }
    // Under WAL, NORMAL may lose the latest commits on a power failure but keeps the file
    // consistent.
    db.exec("PRAGMA synchronous = NORMAL");
    // INSERT OR REPLACE removes the row it replaces through the delete triggers only with this on: the
    // full-text index forgets the old row.
    db.exec("PRAGMA recursive_triggers = ON");
}

void checkOwnership(SqliteDatabase &db)
{
    // user_version is 0 both for a new empty file and for a file that never set it; the
    // sqlite_master count below tells them apart.
    const int found = db.userVersion();
    if (found > kVersion) {
        throw MailStoreException::openFailed(
            QStringLiteral("the database has schema version %1, newer than this program's %2")
                .arg(found)
                .arg(kVersion));
    }
    // Example: a file holding one table of another program and user_version 0 is Unreadable, which
    // the opener moves aside; a newer version is OpenFailed and left in place.
    if (found == 0 && db.queryInteger("SELECT count(*) FROM sqlite_master") > 0) {
        throw MailStoreException::unreadable(
            QStringLiteral("the file holds tables of another program and no schema version"));
    }
}

// Added to a database of the current version as well: pages are read in this order, and without an index on
// it every page of a large folder sorts the whole folder. Other readers of a version-3 file ignore it.
constexpr const char *kPageOrderIndex =
    "CREATE INDEX IF NOT EXISTS idx_messages_folder_order ON messages(account_id, folder_path, "
    "COALESCE(received_at, updated_at) DESC, uid DESC)";

int prepare(SqliteDatabase &db)
{
    // Everything below, ownership check included, runs in this one transaction, which each path
    // commits only at its end.
    SqliteTransaction transaction(db);
    // prepare is public, so it repeats the check for callers that did not run checkOwnership
    // first.
    checkOwnership(db);
    const int found = db.userVersion();
    if (found == kVersion) {
        // At the current version, only the page-order index can be missing; once it exists, IF NOT
        // EXISTS makes this a no-op.
        db.exec(kPageOrderIndex);
        transaction.commit();
        return found;
    }
    if (found == 0) {
        // A new file gets the current schema directly, and no migration step runs.
        for (const char *statement : kCreate) {
            db.exec(statement);
        }
        for (const char *statement : MailStoreSearchSql::createStatements()) {
            db.exec(statement);
        }
    } else {
        // Example: a version-2 file runs step 3 (adds the recipients column and drops the cached
        // messages and sync states), then step 4 (creates the search table and fills it from the
        // now-empty messages).
        _upgradeSchema(db, found, kVersion);
    }
    db.exec(kPageOrderIndex);
    // The version is written last in the transaction, so a failed upgrade keeps the old version
    // and is retried.
    db.setUserVersion(kVersion);
    transaction.commit();
    return found;
}

void _upgradeSchema(SqliteDatabase &db, int oldVersion, int newVersion)
{
    for (const MigrationStep &step : migrationSteps()) {
        // Runs the steps whose toVersion lies in (oldVersion, newVersion]; from 1 to 4, all three
        // run in list order.
        if (oldVersion < step.toVersion && step.toVersion <= newVersion) {
            for (const char *statement : step.statements) {
                db.exec(statement);
            }
            // Step 4 has no statements of its own. It creates the search table and triggers, then
            // fills the index from the existing rows, because the triggers only see rows written
            // after them.
            if (step.toVersion == 4) {
                for (const char *statement : MailStoreSearchSql::createStatements()) {
                    db.exec(statement);
                }
                MailStoreSearchSql::fillFromMessages(db);
            }
        }
    }
}

} // namespace MailStoreSchema
