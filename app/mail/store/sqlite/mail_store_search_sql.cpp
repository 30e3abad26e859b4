/*
 * Holds the SQL of the full-text search. This covers the FTS5 table over messages, the triggers
 * that keep it in step on insert, delete and update, the statement that fills it from existing
 * rows, and the search query itself. matchExpression turns a CachedMailQuery's words and field
 * filters into an FTS5 MATCH string. searchMessages combines that string with column filters and
 * binds the parameters in the order the SQL text grows. The rows are candidates, wider than the
 * query, for the caller's exact rules.
 */
#include "mail/store/sqlite/mail_store_search_sql.h"

#include "foundation/storage/iso_date_time.h"
#include "mail/store/sqlite/cached_message_row.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_statement.h"

#include <QSet>

#include <string>

namespace MailStoreSearchSql {
namespace {

// A message with a plain body is found by it; the HTML body is indexed only when there is no plain one,
// so a message's text is not kept twice. The same expression serves the insert and the delete of a row,
// which must hand the index the values it was given.
#define VONTARI_SEARCH_COLUMNS "subject, sender_name, sender_email, recipients, preview, body_text, body_html"
// The CASE gives NULL when body_text is NULL or only spaces, so body_html is indexed only then;
// e.g. body_text "  " with body_html "<p>Hi</p>" indexes the HTML.
#define VONTARI_SEARCH_VALUES(row)                                                                           \
    row ".subject, " row ".sender_name, " row ".sender_email, " row ".recipients, " row ".preview, " row     \
        ".body_text, CASE WHEN " row ".body_text IS NULL OR trim(" row ".body_text) = '' THEN " row          \
        ".body_html END"

// External-content FTS5 keeps no copy of the text. Removing a row therefore goes through the
// 'delete' command with exactly the values that were inserted. remove_diacritics 2 lets "e" match
// "é".
const QList<const char *> kCreate{
    "CREATE VIRTUAL TABLE message_search USING fts5(" VONTARI_SEARCH_COLUMNS ", content='messages', "
    "content_rowid='rowid', tokenize='unicode61 remove_diacritics 2')",
    "CREATE TRIGGER messages_search_insert AFTER INSERT ON messages BEGIN "
    "INSERT INTO message_search(rowid, " VONTARI_SEARCH_COLUMNS
    ") VALUES (new.rowid, " VONTARI_SEARCH_VALUES("new") "); END",
    "CREATE TRIGGER messages_search_delete AFTER DELETE ON messages BEGIN "
    "INSERT INTO message_search(message_search, rowid, " VONTARI_SEARCH_COLUMNS
    ") VALUES ('delete', old.rowid, "
    "" VONTARI_SEARCH_VALUES("old") "); END",
    "CREATE TRIGGER messages_search_update AFTER UPDATE OF " VONTARI_SEARCH_COLUMNS " ON messages BEGIN "
    "INSERT INTO message_search(message_search, rowid, " VONTARI_SEARCH_COLUMNS
    ") VALUES ('delete', old.rowid, "
    "" VONTARI_SEARCH_VALUES("old") "); "
                                    "INSERT INTO message_search(rowid, " VONTARI_SEARCH_COLUMNS
                                    ") VALUES (new.rowid, " VONTARI_SEARCH_VALUES("new") "); END",
};

// Used only by migration step 4; a new file needs no fill, since its triggers exist before any row
// does.
constexpr const char *kFill = "INSERT INTO message_search(rowid, " VONTARI_SEARCH_COLUMNS ") SELECT rowid, "
                              "" VONTARI_SEARCH_VALUES("messages") " FROM messages";

// The alias m names the messages row in both query forms of searchMessages.
constexpr const char *kColumns =
    "m.account_id, m.folder_path, m.uid, m.message_id, m.subject, m.sender_name, m.sender_email, m.preview, "
    "m.received_at, m.is_seen, m.is_flagged, m.has_attachments, m.body_text, m.body_html, m.updated_at, "
    "m.recipients";

// The index finds at most this many different words of one query; the caller's own rules check them all.
constexpr int kMaxWords = 32;

// A word with no letter or digit would give FTS5 a phrase without tokens, so such words are
// dropped; e.g. "--" adds nothing.
bool hasTokenCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

// A quoted FTS5 string (double quotes doubled) whose last token may be a prefix.
QString phrase(const QString &text)
{
    // Example: say "hi" becomes "say ""hi"""*, a phrase whose last token matches as a prefix.
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QStringLiteral("\"*");
}

void addColumnFilter(QStringList &parts, const char *columns, const QString &value)
{
    // The column filter limits the phrase to the listed columns, e.g. {sender_name sender_email} :
    // "ann"*.
    if (hasTokenCharacter(value))
        parts << QLatin1String(columns) + QStringLiteral(" : ") + phrase(value);
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

// Backslash is the ESCAPE character in the query, so %, _ and the backslash itself are escaped;
// e.g. a_b becomes %a\_b%.
QString likePattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

#undef VONTARI_SEARCH_VALUES
#undef VONTARI_SEARCH_COLUMNS

const QList<const char *> &createStatements()
{
    return kCreate;
}

void fillFromMessages(SqliteDatabase &db)
{
    db.exec(kFill);
}

std::optional<QString> matchExpression(const CachedMailQuery &query)
{
    QStringList parts;
    QSet<QString> seen;
    for (const QString &word : query.words) {
        const QString trimmed = word.trimmed();
        // Duplicates and wordless entries are skipped before counting, so the limit counts
        // distinct usable words; words beyond it are not sent to the index.
        if (seen.size() >= kMaxWords || seen.contains(trimmed) || !hasTokenCharacter(trimmed))
            continue;
        seen.insert(trimmed);
        parts << phrase(trimmed);
    }
    addColumnFilter(parts, "{sender_name sender_email}", query.from);
    for (const QString &recipient : query.recipients)
        addColumnFilter(parts, "recipients", recipient);
    addColumnFilter(parts, "subject", query.subject);
    addColumnFilter(parts, "{preview body_text body_html}", query.body);
    if (parts.isEmpty())
        return std::nullopt;
    // FTS5 reads space-separated parts as AND, so every word and every field filter must match.
    return parts.join(QLatin1Char(' '));
}

QList<CachedMailMessage> searchMessages(SqliteDatabase &db, const CachedMailQuery &query)
{
    const std::optional<QString> match = matchExpression(query);
    std::string sql = std::string("SELECT ") + kColumns;
    // Without any matchable text, the query scans messages; "WHERE 1" lets each filter below start
    // with AND.
    sql += match ? " FROM message_search JOIN messages m ON m.rowid = message_search.rowid "
                   "WHERE message_search MATCH ?"
                 : " FROM messages m WHERE 1";
    QStringList texts;
    if (match)
        texts << *match;
    if (query.seen)
        sql += *query.seen ? " AND m.is_seen = 1" : " AND m.is_seen = 0";
    if (query.flaggedOnly)
        sql += " AND m.is_flagged = 1";
    if (query.withAttachments)
        sql += " AND m.has_attachments = 1";
    // Stored times are local ISO texts: compared as texts, a day wider on each side so that the caller's
    // exact rule decides near the limit.
    if (query.notBefore) {
        sql += " AND m.received_at >= ?";
        // Example: notBefore on the 10th at 08:00 binds the 9th at 08:00 as local ISO text.
        texts << IsoDateTime::formatLocal(query.notBefore->addDays(-1));
    }
    if (query.before) {
        sql += " AND (m.received_at IS NULL OR m.received_at < ?)";
        texts << IsoDateTime::formatLocal(query.before->addDays(1));
    }
    // SQLite's LIKE ignores case only for ASCII, so a non-ASCII filter is left entirely to the
    // caller's check.
    if (!query.accountContains.isEmpty() && isAscii(query.accountContains)) {
        sql += " AND m.account_id LIKE ? ESCAPE '\\'";
        texts << likePattern(query.accountContains);
    }
    if (!query.folderContains.isEmpty() && isAscii(query.folderContains)) {
        sql += " AND m.folder_path LIKE ? ESCAPE '\\'";
        texts << likePattern(query.folderContains);
    }
    // rank orders full-text matches best first; without a match, rows come newest first.
    sql += match ? " ORDER BY message_search.rank" : " ORDER BY COALESCE(m.received_at, m.updated_at) DESC";
    sql += " LIMIT ?";
    SqliteStatement statement = db.prepare(sql.c_str());
    for (int i = 0; i < texts.size(); ++i)
        statement.bindText(i + 1, texts[i]);
    // Parameters are numbered from 1 in the order they were appended, with LIMIT always last; a
    // negative limit becomes 0, so no rows are returned.
    statement.bindInt64(int(texts.size()) + 1, qMax(0, query.limit));
    QList<CachedMailMessage> rows;
    while (statement.step())
        rows.append(CachedMessageRow::read(statement));
    return rows;
}

} // namespace MailStoreSearchSql
