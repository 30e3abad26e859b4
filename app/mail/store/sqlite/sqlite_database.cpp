/*
 * Wraps one sqlite3 connection. open sets the flags and turns on extended result codes, exec and
 * the query helpers run one-off SQL, and prepare hands out statements through the connection's
 * statement cache. Every failing call turns SQLite's code and message into a SqliteError.
 */
#include "mail/store/sqlite/sqlite_database.h"

#include "mail/store/sqlite/sqlite_error.h"

#include <sqlite3.h>

#include <string>

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path, Mode mode)
{
    sqlite3 *db = nullptr;
    // NOMUTEX drops SQLite's lock on the connection, which is why a connection is used from one
    // thread only. Without the CREATE flag, opening a missing file fails.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::ReadWriteCreate) {
        flags |= SQLITE_OPEN_CREATE;
    }
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails; it holds the detailed message
        // and still has to be closed. Closing a null handle is harmless.
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw SqliteError(rc, message + " (opening " + file.toStdString() + ")");
    }
    // From here on, codes carry extended detail, such as SQLITE_CORRUPT plus a subcode;
    // isDamagedFile masks them back to the primary code.
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db, path));
}

SqliteDatabase::~SqliteDatabase()
{
    // The cached statements are finalized before the close, so the connection closes at once
    // instead of lingering until they are finalized.
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw SqliteError(rc, message + " (running: " + sql + ")");
    }
}

SqliteStatement SqliteDatabase::prepare(const char *sql)
{
    return SqliteStatement(m_db, std::string(sql), m_statements);
}

QString SqliteDatabase::queryText(const char *sql)
{
    // Built outside the cache: a one-off statement that is finalized on return. With no row it
    // returns an empty string.
    SqliteStatement statement(m_db, sql);
    return statement.step() ? statement.columnText(0) : QString();
}

qint64 SqliteDatabase::queryInteger(const char *sql)
{
    SqliteStatement statement(m_db, sql);
    return statement.step() ? statement.columnInt64(0) : 0;
}

int SqliteDatabase::userVersion()
{
    return int(queryInteger("PRAGMA user_version"));
}

void SqliteDatabase::setUserVersion(int version)
{
    // PRAGMA takes no parameters; the version is one of our own constants, never outside input.
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    exec(sql.c_str());
}

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}
