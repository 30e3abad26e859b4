/*
 * Keeps compiled statements keyed by SQL text, at most one per text and kLimit in all. take
 * removes a statement so that two users never share it. giveBack resets it and keeps it, or
 * finalizes it.
 */
#include "mail/store/sqlite/sqlite_statement_cache.h"

#include <sqlite3.h>

SqliteStatementCache::~SqliteStatementCache()
{
    clear();
}

sqlite3_stmt *SqliteStatementCache::take(const std::string &sql)
{
    const auto found = m_kept.find(sql);
    if (found == m_kept.end()) {
        return nullptr;
    }
    sqlite3_stmt *statement = found->second;
    m_kept.erase(found);
    return statement;
}

void SqliteStatementCache::giveBack(std::string sql, sqlite3_stmt *statement)
{
    if (!statement) {
        return;
    }
    // The result is the last step's, already reported to whoever stepped it.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // A second copy of the same text, from two statements in use at once, is finalized rather than
    // replacing the kept one.
    if (m_kept.size() >= kLimit || m_kept.count(sql) != 0) {
        sqlite3_finalize(statement);
        return;
    }
    m_kept.emplace(std::move(sql), statement);
}

void SqliteStatementCache::clear()
{
    for (const auto &[sql, statement] : m_kept) {
        sqlite3_finalize(statement);
    }
    m_kept.clear();
}
