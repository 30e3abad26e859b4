#include "mail/store/sqlite/sqlite_error.h"

#include <sqlite3.h>

bool SqliteError::isDamagedFile() const
{
    // The low byte of an extended result code is its primary code.
    const int primary = m_code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
