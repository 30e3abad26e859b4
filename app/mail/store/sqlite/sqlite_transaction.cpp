/*
 * Scopes one write transaction: it begins in the constructor, commits on request and otherwise
 * rolls back.
 */
#include "mail/store/sqlite/sqlite_transaction.h"

#include "mail/store/sqlite/sqlite_database.h"

#include <sqlite3.h>

SqliteTransaction::SqliteTransaction(SqliteDatabase &db) : m_db(db)
{
    m_db.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    // In autocommit mode no transaction is open, so ROLLBACK is skipped. Its result is ignored
    // because a destructor must not throw.
    if (!m_done && !sqlite3_get_autocommit(m_db.handle())) {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    m_done = true;
}
