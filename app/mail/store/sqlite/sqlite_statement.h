#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

class SqliteStatementCache;
struct sqlite3;
struct sqlite3_stmt;

// One prepared statement (RAII: finalized on destruction). Values are only ever bound, never
// spliced into SQL text. Indexes are 1-based for parameters and 0-based for result columns.
// A statement that came from its connection's cache goes back there instead (reset, bindings cleared).
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, const char *sql);
    // Compiles sql unless the cache holds it; given back to the cache on destruction.
    SqliteStatement(sqlite3 *db, std::string sql, SqliteStatementCache &cache);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&) = delete;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindText(int index, const QString &text);
    // null, booleans (1/0), numbers and strings as such; arrays and objects as their JSON text.
    void bindJson(int index, const nlohmann::ordered_json &value);

    // Runs one step: true when a row is ready, false when done.
    bool step();
    // Steps until done (for statements without rows).
    void run();
    // Ready for new bindings and another run.
    void reset();

    // A result column's value type as the row map sees it (a BLOB counts as text).
    enum class ValueType { integer, real, text, null };

    int columnCount() const;
    ValueType columnType(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    bool columnIsNull(int column) const;
    // The current row as a map from column name to value (INTEGER, REAL, TEXT, NULL).
    nlohmann::ordered_json rowJson() const;

private:
    [[noreturn]] void fail(int code) const;
    void compile(const char *sql);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    SqliteStatementCache *m_cache = nullptr; // where the statement goes back to, if anywhere
    std::string m_sql;                       // its key there
};
