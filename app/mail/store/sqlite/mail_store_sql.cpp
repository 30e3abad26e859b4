/*
 * Turns the mail records into SQL rows and back for four tables: folders, messages, sync_states
 * and pending_actions. insertOrReplace builds the INSERT from a column array, and bindRow binds a
 * record's JSON map in the order of that same array, so one array fixes both the column order and
 * the value order. Messages skip the map: they bind and read through CachedMessageRow. Reads bind
 * their filters, step the statement and rebuild one record per row. Multi-row writes and the
 * account cleanups run their statements inside one SqliteTransaction that commits only after the
 * last statement has run.
 */
#include "mail/store/sqlite/mail_store_sql.h"

#include "mail/store/sqlite/cached_message_row.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_transaction.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace MailStoreSql {
namespace {

using Json = nlohmann::ordered_json;

// The order of these names is the order of both the INSERT's column list and the values bindRow
// binds.
constexpr std::array<const char *, 7> kFolderColumns{
    "account_id", "path", "display_name", "special_use", "unread_count", "message_count", "updated_at"};
// Same names in the same order as kMessageSelect.
constexpr std::array<const char *, 16> kMessageColumns{
    "account_id",   "folder_path", "uid",         "message_id", "subject",    "sender_name",
    "sender_email", "preview",     "received_at", "is_seen",    "is_flagged", "has_attachments",
    "body_text",    "body_html",   "updated_at",  "recipients"};
// Same names in the same order as kSyncSelect.
constexpr std::array<const char *, 8> kSyncColumns{"account_id",    "folder_path",   "last_uid",
                                                   "uid_validity",  "uid_next",      "highest_mod_sequence",
                                                   "message_count", "last_synced_at"};
constexpr std::array<const char *, 8> kPendingColumns{"id",  "type",       "account_id", "folder_path",
                                                      "uid", "created_at", "attempts",   "payload_json"};

// Ends with a space so a WHERE clause can be appended straight after it.
constexpr const char *kMessageSelect =
    "SELECT account_id, folder_path, uid, message_id, subject, sender_name, sender_email, preview, "
    "received_at, "
    "is_seen, is_flagged, has_attachments, body_text, body_html, updated_at, recipients FROM messages ";
constexpr const char *kSyncSelect = "SELECT account_id, folder_path, last_uid, uid_validity, uid_next, "
                                    "highest_mod_sequence, message_count, last_synced_at FROM sync_states ";

// For table "t" and columns {"a", "b"} this yields "INSERT OR REPLACE INTO t (a, b) VALUES (?,
// ?)", with one placeholder per column.
template <size_t N> std::string insertOrReplace(const char *table, const std::array<const char *, N> &columns)
{
    std::string sql = std::string("INSERT OR REPLACE INTO ") + table + " (";
    std::string values;
    for (size_t i = 0; i < N; ++i) {
        // Only the first column goes without a leading comma, in both the column list and the
        // placeholder list.
        sql += (i ? ", " : "") + std::string(columns[i]);
        values += i ? ", ?" : "?";
    }
    return sql + ") VALUES (" + values + ")";
}

// Binds the record's JSON map in column order; the map key of a column is its name (the pending
// operation's "payload" goes to "payload_json").
template <size_t N>
void bindRow(SqliteStatement &statement, const std::array<const char *, N> &columns, const Json &row)
{
    for (size_t i = 0; i < N; ++i) {
        const std::string column = columns[i];
        const std::string key = column == "payload_json" ? std::string("payload") : column;
        const auto it = row.find(key);
        // Parameters are numbered from 1. A column with no key in the map binds SQL NULL instead
        // of failing.
        statement.bindJson(int(i) + 1, it == row.end() ? Json(nullptr) : *it);
    }
}

// Prepares the statement once and runs it for each record. Every parameter is rebound for each
// record, so no value carries over from the previous one. An empty list still opens and commits a
// transaction.
template <typename Record, size_t N>
void saveBatch(SqliteDatabase &db, const char *table, const std::array<const char *, N> &columns,
               const QList<Record> &records)
{
    const std::string sql = insertOrReplace(table, columns);
    SqliteTransaction transaction(db);
    SqliteStatement statement = db.prepare(sql.c_str());
    for (const Record &record : records) {
        bindRow(statement, columns, record.toJson());
        statement.run();
        statement.reset();
    }
    transaction.commit();
}

// Has no transaction of its own. A single statement is atomic, and savePendingOperations calls
// this inside its own transaction.
template <typename Record, size_t N>
void saveOne(SqliteDatabase &db, const char *table, const std::array<const char *, N> &columns,
             const Record &record)
{
    const std::string sql = insertOrReplace(table, columns);
    SqliteStatement statement = db.prepare(sql.c_str());
    bindRow(statement, columns, record.toJson());
    statement.run();
}

PendingMailOperation pendingFromRow(Json row)
{
    // The payload column holds JSON text; unreadable text counts as an empty map.
    const auto it = row.find("payload_json");
    Json payload = Json::object();
    if (it != row.end() && it->is_string()) {
        // Parsing with no callback and exceptions off gives a discarded value on bad text, which
        // is_object rejects. A NULL column is not a string and also leaves the empty map.
        Json parsed = Json::parse(it->get_ref<const std::string &>(), nullptr, false);
        if (parsed.is_object()) {
            payload = std::move(parsed);
        }
    }
    // Renames the column key to the record's key, the reverse of what bindRow does.
    row.erase("payload_json");
    row["payload"] = std::move(payload);
    return PendingMailOperation::fromJson(row);
}

// The distinct account ids of a table as SQL's LOWER() gives them: one step along the index that leads
// with account_id per stored account, instead of a pass over every row.
QStringList storedAccountsLowered(SqliteDatabase &db, const char *table)
{
    QStringList lowered;
    std::optional<QString> after;
    // Each pass fetches the smallest account_id above the last one found. For stored accounts "A"
    // and "b", three queries run: the first yields "A", the second "b", and the third finds no row
    // and returns {"a", "b"}.
    for (;;) {
        const std::string sql = std::string("SELECT account_id, LOWER(account_id) FROM ") + table +
                                (after ? " WHERE account_id > ?" : "") + " ORDER BY account_id LIMIT 1";
        SqliteStatement statement = db.prepare(sql.c_str());
        if (after)
            statement.bindText(1, *after);
        if (!statement.step())
            return lowered;
        after = statement.columnText(0);
        lowered << statement.columnText(1);
    }
}

// Binds texts to parameters 1..n in order. It opens no transaction, so callers that run several
// statements wrap them in one.
void runWith(SqliteDatabase &db, const char *sql, const QStringList &texts)
{
    SqliteStatement statement = db.prepare(sql);
    for (int i = 0; i < texts.size(); ++i) {
        statement.bindText(i + 1, texts[i]);
    }
    statement.run();
}

} // namespace

void saveFolders(SqliteDatabase &db, const QList<CachedMailFolder> &folders)
{
    saveBatch(db, "folders", kFolderColumns, folders);
}

QList<CachedMailFolder> readFolders(SqliteDatabase &db, const QString &accountId)
{
    // The inbox comes first whatever its case ("INBOX", "Inbox"), then the other folders by
    // display name, ignoring case.
    SqliteStatement statement = db.prepare(
        "SELECT account_id, path, display_name, special_use, unread_count, message_count, updated_at "
        "FROM folders WHERE account_id = ? "
        "ORDER BY CASE WHEN lower(path) = 'inbox' THEN 0 ELSE 1 END, display_name COLLATE NOCASE");
    statement.bindText(1, accountId);
    QList<CachedMailFolder> folders;
    while (statement.step()) {
        folders.append(CachedMailFolder::fromJson(statement.rowJson()));
    }
    return folders;
}

void saveMessages(SqliteDatabase &db, const QList<CachedMailMessage> &messages)
{
    // Returns before any transaction is opened, so an empty sync writes nothing.
    if (messages.isEmpty()) {
        return;
    }
    // Bound straight from the record (the same values as its map): a large sync writes many rows.
    const std::string sql = insertOrReplace("messages", kMessageColumns);
    SqliteTransaction transaction(db);
    SqliteStatement statement = db.prepare(sql.c_str());
    for (const CachedMailMessage &message : messages) {
        CachedMessageRow::bind(statement, message);
        statement.run();
        statement.reset();
    }
    transaction.commit();
}

namespace {

// Every row of a message SELECT, in order.
QList<CachedMailMessage> messageRows(SqliteStatement &statement)
{
    QList<CachedMailMessage> messages;
    while (statement.step()) {
        messages.append(CachedMessageRow::read(statement));
    }
    return messages;
}

} // namespace

// Pages through one folder, newest first. A message without received_at sorts by updated_at, and
// uid breaks ties, so consecutive pages of an unchanged folder neither overlap nor skip rows. In
// SQLite a negative limit means no upper bound.
QList<CachedMailMessage> readMessages(SqliteDatabase &db, const QString &accountId, const QString &folderPath,
                                      qint64 limit, qint64 offset)
{
    const std::string sql = std::string(kMessageSelect) +
                            "WHERE account_id = ? AND folder_path = ? "
                            "ORDER BY COALESCE(received_at, updated_at) DESC, uid DESC LIMIT ? OFFSET ?";
    SqliteStatement statement = db.prepare(sql.c_str());
    statement.bindText(1, accountId);
    statement.bindText(2, folderPath);
    statement.bindInt64(3, limit);
    statement.bindInt64(4, offset);
    return messageRows(statement);
}

// Returns nullopt when no cached row has that uid.
std::optional<CachedMailMessage> readMessage(SqliteDatabase &db, const QString &accountId,
                                             const QString &folderPath, qint64 uid)
{
    const std::string sql =
        std::string(kMessageSelect) + "WHERE account_id = ? AND folder_path = ? AND uid = ? LIMIT 1";
    SqliteStatement statement = db.prepare(sql.c_str());
    statement.bindText(1, accountId);
    statement.bindText(2, folderPath);
    statement.bindInt64(3, uid);
    if (!statement.step()) {
        return std::nullopt;
    }
    return CachedMessageRow::read(statement);
}

// The range includes both ends, and firstUid above lastUid yields an empty list. The statement has
// no ORDER BY, so the row order is whatever SQLite's plan produces.
QList<CachedMailMessage> readMessagesInUidRange(SqliteDatabase &db, const QString &accountId,
                                                const QString &folderPath, qint64 firstUid, qint64 lastUid)
{
    // The primary key (account_id, folder_path, uid) serves the range.
    const std::string sql =
        std::string(kMessageSelect) + "WHERE account_id = ? AND folder_path = ? AND uid BETWEEN ? AND ?";
    SqliteStatement statement = db.prepare(sql.c_str());
    statement.bindText(1, accountId);
    statement.bindText(2, folderPath);
    statement.bindInt64(3, firstUid);
    statement.bindInt64(4, lastUid);
    return messageRows(statement);
}

// Deleting a uid that is not cached is not an error and changes nothing.
void deleteMessage(SqliteDatabase &db, const QString &accountId, const QString &folderPath, qint64 uid)
{
    SqliteStatement statement =
        db.prepare("DELETE FROM messages WHERE account_id = ? AND folder_path = ? AND uid = ?");
    statement.bindText(1, accountId);
    statement.bindText(2, folderPath);
    statement.bindInt64(3, uid);
    statement.run();
}

// Both deletes commit together, so no connection sees the folder's messages gone while its sync
// state remains.
void clearFolder(SqliteDatabase &db, const QString &accountId, const QString &folderPath)
{
    SqliteTransaction transaction(db);
    runWith(db, "DELETE FROM messages WHERE account_id = ? AND folder_path = ?", {accountId, folderPath});
    runWith(db, "DELETE FROM sync_states WHERE account_id = ? AND folder_path = ?", {accountId, folderPath});
    transaction.commit();
}

void saveSyncState(SqliteDatabase &db, const MailSyncState &state)
{
    // Any existing row that conflicts on a unique key is replaced whole by the new state.
    saveOne(db, "sync_states", kSyncColumns, state);
}

std::optional<MailSyncState> readSyncState(SqliteDatabase &db, const QString &accountId,
                                           const QString &folderPath)
{
    const std::string sql = std::string(kSyncSelect) + "WHERE account_id = ? AND folder_path = ? LIMIT 1";
    SqliteStatement statement = db.prepare(sql.c_str());
    statement.bindText(1, accountId);
    statement.bindText(2, folderPath);
    if (!statement.step()) {
        return std::nullopt;
    }
    return MailSyncState::fromJson(statement.rowJson());
}

void savePendingOperation(SqliteDatabase &db, const PendingMailOperation &operation)
{
    saveOne(db, "pending_actions", kPendingColumns, operation);
}

// Rows created at the same moment keep a fixed order through id.
QList<PendingMailOperation> readPendingOperations(SqliteDatabase &db, const QString &accountId)
{
    SqliteStatement statement =
        db.prepare("SELECT id, type, account_id, folder_path, uid, created_at, attempts, payload_json "
                   "FROM pending_actions WHERE account_id = ? ORDER BY created_at, id");
    statement.bindText(1, accountId);
    QList<PendingMailOperation> operations;
    while (statement.step()) {
        operations.append(pendingFromRow(statement.rowJson()));
    }
    return operations;
}

// Each saveOne prepares the same INSERT text, which prepare can reuse from the cache, and all rows
// commit at once.
void savePendingOperations(SqliteDatabase &db, const QList<PendingMailOperation> &operations)
{
    SqliteTransaction transaction(db);
    for (const PendingMailOperation &operation : operations)
        savePendingOperation(db, operation);
    transaction.commit();
}

void deletePendingOperations(SqliteDatabase &db, const QStringList &ids)
{
    // Ids with no stored row delete nothing.
    if (ids.isEmpty())
        return;
    SqliteTransaction transaction(db);
    for (const QString &id : ids)
        runWith(db, "DELETE FROM pending_actions WHERE id = ?", {id});
    transaction.commit();
}

// Compares account_id exactly, whereas keepOnlyAccounts compares lowercased ids.
void clearAccount(SqliteDatabase &db, const QString &accountId)
{
    SqliteTransaction transaction(db);
    for (const char *sql :
         {"DELETE FROM messages WHERE account_id = ?", "DELETE FROM folders WHERE account_id = ?",
          "DELETE FROM sync_states WHERE account_id = ?",
          "DELETE FROM pending_actions WHERE account_id = ?"}) {
        runWith(db, sql, {accountId});
    }
    transaction.commit();
}

void clearAll(SqliteDatabase &db)
{
    SqliteTransaction transaction(db);
    // No parameters are needed, so these run through exec.
    for (const char *sql : {"DELETE FROM messages", "DELETE FROM folders", "DELETE FROM sync_states",
                            "DELETE FROM pending_actions"}) {
        db.exec(sql);
    }
    transaction.commit();
}

// Example: accountIds {"Work@x"} gives kept {"work@x"} and placeholders "?". A table holding
// "work@x" and "old@y" fails the all_of check and runs "... WHERE LOWER(account_id) NOT IN (?)". A
// table holding only "Work@x" is skipped.
void keepOnlyAccounts(SqliteDatabase &db, const QStringList &accountIds)
{
    QStringList kept;
    for (const QString &id : accountIds) {
        kept.append(id.toLower());
    }
    // An empty list keeps no account, and NOT IN with no placeholders would not be valid SQL, so
    // every table is emptied instead.
    if (kept.isEmpty()) {
        clearAll(db);
        return;
    }
    // One placeholder per id; the ids themselves are bound.
    std::string placeholders;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        placeholders += i ? ",?" : "?";
    }
    SqliteTransaction transaction(db);
    for (const char *table : {"messages", "folders", "sync_states", "pending_actions"}) {
        // The delete reads every row of the table (its condition cannot use an index); it runs at every
        // start, so it is skipped when no stored account would lose a row.
        const QStringList stored = storedAccountsLowered(db, table);
        // A table with no rows gives an empty list, which all_of accepts, so its delete is skipped
        // too.
        if (std::all_of(stored.cbegin(), stored.cend(), [&](const QString &id) { return kept.contains(id); }))
            continue;
        const std::string sql =
            std::string("DELETE FROM ") + table + " WHERE LOWER(account_id) NOT IN (" + placeholders + ")";
        runWith(db, sql.c_str(), kept);
    }
    transaction.commit();
}

} // namespace MailStoreSql
