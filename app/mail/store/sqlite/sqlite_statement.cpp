/*
 * Wraps one SQLite prepared statement. A constructor either compiles the SQL or takes a compiled
 * copy from the cache; the bind methods set parameters, step and run execute it, and the column
 * readers and rowJson read the current row. Any non-OK return code from compiling, binding or
 * stepping becomes a SqliteError carrying the connection's message. On destruction, a statement
 * built with a cache goes back to it; any other is finalized.
 */
#include "mail/store/sqlite/sqlite_statement.h"

#include "mail/store/sqlite/sqlite_error.h"
#include "mail/store/sqlite/sqlite_statement_cache.h"

#include <sqlite3.h>

#include <string>

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    compile(sql);
}

// m_stmt is declared before m_sql, so take() reads sql before it is moved into m_sql. Reordering
// those members would pass take an empty string.
SqliteStatement::SqliteStatement(sqlite3 *db, std::string sql, SqliteStatementCache &cache)
    : m_db(db), m_stmt(cache.take(sql)), m_sql(std::move(sql))
{
    if (!m_stmt) {
        compile(m_sql.c_str());
    }
    m_cache = &cache; // only once there is a statement to give back
}

void SqliteStatement::compile(const char *sql)
{
    // A length of -1 reads up to the terminating NUL, and the unused tail means only the first
    // statement in sql is compiled. On failure the handle is finalized (a no-op on null) and
    // cleared before the throw.
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqliteError(rc, std::string(sqlite3_errmsg(m_db)) + " (preparing: " + sql + ")");
    }
}

// After a move m_stmt is null, and both giveBack and sqlite3_finalize do nothing with null.
SqliteStatement::~SqliteStatement()
{
    if (m_cache) {
        m_cache->giveBack(std::move(m_sql), m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

// The moved-from object keeps neither statement nor cache, so its destructor releases nothing;
// move assignment stays deleted.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_cache(other.m_cache), m_sql(std::move(other.m_sql))
{
    other.m_stmt = nullptr;
    other.m_cache = nullptr;
}

void SqliteStatement::fail(int code) const
{
    throw SqliteError(code, sqlite3_errmsg(m_db));
}

void SqliteStatement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

void SqliteStatement::bindText(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because utf8 is destroyed
    // when this returns. The explicit size keeps embedded NUL characters.
    const int rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

// Booleans are tested before numbers, so true binds as the integer 1. An array such as [1,2] is
// bound as the text "[1,2]".
void SqliteStatement::bindJson(int index, const nlohmann::ordered_json &value)
{
    int rc = SQLITE_OK;
    if (value.is_null()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (value.is_boolean()) {
        rc = sqlite3_bind_int64(m_stmt, index, value.get<bool>() ? 1 : 0);
    } else if (value.is_number_integer() || value.is_number_unsigned()) {
        rc = sqlite3_bind_int64(m_stmt, index, value.get<qint64>());
    } else if (value.is_number_float()) {
        rc = sqlite3_bind_double(m_stmt, index, value.get<double>());
    } else if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        rc = sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        const std::string text = value.dump();
        rc = sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

// Any code other than ROW or DONE, such as SQLITE_BUSY, throws through fail. Because fail is
// [[noreturn]], no return follows it.
bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    fail(rc);
}

// Any rows produced are stepped past and discarded.
void SqliteStatement::run()
{
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    // The return value is ignored because it repeats the last step's error, which step has already
    // thrown.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

SqliteStatement::ValueType SqliteStatement::columnType(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return ValueType::integer;
    case SQLITE_FLOAT:
        return ValueType::real;
    case SQLITE_NULL:
        return ValueType::null;
    // BLOB and TEXT both land here.
    default:
        return ValueType::text;
    }
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // sqlite3_column_text is called before sqlite3_column_bytes so the byte count matches the
    // UTF-8 form. A NULL column gives an empty string; use columnIsNull to tell the two apart.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

bool SqliteStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

nlohmann::ordered_json SqliteStatement::rowJson() const
{
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        const char *name = sqlite3_column_name(m_stmt, i);
        // Columns with the same name overwrite one another, so the last one wins. ordered_json
        // keeps the columns in result order.
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            row[name] = qint64(sqlite3_column_int64(m_stmt, i));
            break;
        case SQLITE_FLOAT:
            row[name] = sqlite3_column_double(m_stmt, i);
            break;
        case SQLITE_NULL:
            row[name] = nullptr;
            break;
        default: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            // Kept as bytes; the records' text readers turn invalid UTF-8 into replacement characters.
            row[name] = std::string(text ? text : "", size_t(sqlite3_column_bytes(m_stmt, i)));
            break;
        }
        }
    }
    return row;
}
