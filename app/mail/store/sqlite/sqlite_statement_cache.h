#pragma once

#include <string>
#include <unordered_map>

struct sqlite3_stmt;

// Prepared statements of one connection kept for reuse, by SQL text. Compiling a statement costs
// about as much as running a small query, and the store runs the same few queries again and again.
// A statement is taken out while in use and given back reset, with its bindings cleared (a bound body
// must not stay in memory). Bounded: beyond the limit, given-back statements are finalized.
class SqliteStatementCache {
public:
    static constexpr std::size_t kLimit = 64;

    SqliteStatementCache() = default;
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache &) = delete;
    SqliteStatementCache &operator=(const SqliteStatementCache &) = delete;

    // A kept statement for this text, or null; the caller owns it until it gives it back.
    sqlite3_stmt *take(const std::string &sql);
    void giveBack(std::string sql, sqlite3_stmt *statement);
    // Finalizes every kept statement (before the connection closes).
    void clear();

    std::size_t size() const { return m_kept.size(); }

private:
    std::unordered_map<std::string, sqlite3_stmt *> m_kept;
};
