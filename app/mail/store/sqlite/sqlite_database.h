#pragma once

#include "mail/store/sqlite/sqlite_statement.h"
#include "mail/store/sqlite/sqlite_statement_cache.h"

#include <QString>

#include <memory>

struct sqlite3;

// One SQLite connection (RAII: closed on destruction). Used from one thread only.
class SqliteDatabase {
public:
    enum class Mode { ReadWriteCreate, ReadWrite };

    // Throws SqliteError when the file cannot be opened.
    static std::unique_ptr<SqliteDatabase> open(const QString &path, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Runs SQL without parameters (schema statements, PRAGMAs). Throws SqliteError.
    void exec(const char *sql);
    // A statement for sql, reused from earlier calls with the same text when possible.
    SqliteStatement prepare(const char *sql);
    // The first column of the first row as text ("" when there is no row).
    QString queryText(const char *sql);
    qint64 queryInteger(const char *sql);

    int userVersion();
    void setUserVersion(int version);
    void setBusyTimeout(int milliseconds);
    int changes() const;

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

private:
    SqliteDatabase(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}

    sqlite3 *m_db;
    QString m_path;
    SqliteStatementCache m_statements;
};
