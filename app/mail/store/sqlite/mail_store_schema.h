#pragma once

class SqliteDatabase;

// The mail cache's schema: version 4, created whole on a new file or reached from versions 1 to 3
// by numbered steps (4: the full-text index of the search, filled from the rows already cached). The version
// lives in the database (PRAGMA user_version).
namespace MailStoreSchema {

constexpr int kVersion = 4;

// Runs the connection settings every open needs: foreign keys, WAL journal, synchronous NORMAL,
// recursive triggers (a replaced row leaves the full-text index).
void configure(SqliteDatabase &db);

// Refuses, before anything is written, a file of a newer schema version (MailStoreException) or one
// that holds someone else's tables without a schema version (MailStoreException, Unreadable).
void checkOwnership(SqliteDatabase &db);

// Brings the file to version 4 in one transaction: creates the schema on an empty file, upgrades an
// older one. Throws MailStoreException for a newer version or a file that holds someone else's tables,
// SqliteError for SQL failures. Returns the version found before.
int prepare(SqliteDatabase &db);

// The upgrade steps from oldVersion up to newVersion (inside the caller's transaction).
void _upgradeSchema(SqliteDatabase &db, int oldVersion, int newVersion);

} // namespace MailStoreSchema
