#include "mail/store/sqlite/mail_store_opener.h"

#include "foundation/log.h"
#include "mail/store/sqlite/mail_store_exception.h"
#include "mail/store/sqlite/mail_store_schema.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_error.h"

#include <QDir>
#include <QFile>

#include <string>

namespace MailStoreOpener {
namespace {

// A connection waits up to five seconds for another connection's lock before a statement fails as
// busy.
constexpr int kBusyTimeoutMs = 5000;

std::unique_ptr<SqliteDatabase> openPrepared(const MailStoreFiles &files, const WriterOptions &options)
{
    auto db = SqliteDatabase::open(files.database(), SqliteDatabase::Mode::ReadWriteCreate);
    db->setBusyTimeout(kBusyTimeoutMs);
    // Ownership is checked before configure, so switching to WAL, which writes to the file, never
    // touches a newer or foreign database.
    MailStoreSchema::checkOwnership(*db);
    MailStoreSchema::configure(*db);
    // The writer updates ten b-trees per message row; a page cache of 32 MiB (instead of 2) keeps a
    // large sync's index pages in memory between its batches, and checkpointing the journal every 32 MiB
    // (instead of 4) copies a page rewritten by several batches back into the file once.
    db->exec("PRAGMA cache_size = -32768");
    // With the default 4 KiB page, 8192 pages make the 32 MiB of the comment above; a negative
    // cache_size counts KiB, so -32768 is also 32 MiB.
    db->exec("PRAGMA wal_autocheckpoint = 8192");
    if (options.maxPageCount) {
        const std::string sql = "PRAGMA max_page_count = " + std::to_string(*options.maxPageCount);
        db->exec(sql.c_str());
    }
    const int found = MailStoreSchema::prepare(*db);
    // found is 0 for a new file, so only a real upgrade is logged.
    if (found != 0 && found != MailStoreSchema::kVersion) {
        logLine("vontari.mail_core", QStringLiteral("database upgraded from schema version %1 to %2")
                                         .arg(found)
                                         .arg(MailStoreSchema::kVersion));
    }
    return db;
}

// Must be called inside a catch block, where the rethrow classifies the exception in flight. Only
// damaged or foreign files count as unusable; a busy, full or newer-version file does not and is
// never moved aside.
bool isUnusableFile()
{
    try {
        throw;
    } catch (const SqliteError &e) {
        return e.isDamagedFile();
    } catch (const MailStoreException &e) {
        return e.kind() == MailStoreException::Kind::Unreadable;
    } catch (...) {
        return false;
    }
}

void setAside(const MailStoreFiles &files)
{
    const QString target = files.setAside();
    // An earlier set-aside file is removed first, because QFile::rename does not overwrite an
    // existing target.
    QFile::remove(target);
    if (!QFile::rename(files.database(), target)) {
        throw MailStoreException::openFailed(
            QStringLiteral("the unreadable database could not be moved aside"));
    }
    // The journal files belong to the old file; a new database must not pick them up.
    for (const char *suffix : {"-wal", "-shm"}) {
        // Old journal files of an earlier set-aside are cleared for the same reason as the target
        // above.
        QFile::remove(target + QLatin1String(suffix));
        QFile::rename(files.database() + QLatin1String(suffix), target + QLatin1String(suffix));
    }
}

} // namespace

std::unique_ptr<SqliteDatabase> openWriter(const MailStoreFiles &files, const WriterOptions &options)
{
    try {
        if (!QDir().mkpath(files.folder())) {
            throw MailStoreException::openFailed(QStringLiteral("the folder ") + files.folder() +
                                                 QStringLiteral(" cannot be created"));
        }
        try {
            return openPrepared(files, options);
        } catch (...) {
            // Any other failure is rethrown unchanged to the outer catch.
            if (!isUnusableFile()) {
                throw;
            }
            const MailStoreException error = MailStoreException::fromCurrent(QStringLiteral("open"));
            logLine("vontari.mail_core", QStringLiteral("database file is unusable (%1); moved it to %2 and "
                                                        "starting an empty cache")
                                             .arg(error.detail(), files.setAside()));
            setAside(files);
            // The second attempt has no retry of its own: if the fresh file fails too, the error
            // goes to the outer catch.
            return openPrepared(files, options);
        }
    } catch (...) {
        const MailStoreException error =
            MailStoreException::fromCurrent(QStringLiteral("cannot open the mail cache"));
        // Whatever the kind, Unreadable included, the caller sees OpenFailed, with the detail and
        // SQLite code kept.
        throw MailStoreException(MailStoreException::Kind::OpenFailed, error.detail(), error.sqliteCode());
    }
}

std::unique_ptr<SqliteDatabase> openReader(const MailStoreFiles &files)
{
    try {
        auto db = SqliteDatabase::open(files.database(), SqliteDatabase::Mode::ReadWrite);
        db->setBusyTimeout(kBusyTimeoutMs);
        MailStoreSchema::configure(*db);
        // The mode is ReadWrite without create, so a missing file fails instead of yielding an
        // empty one; query_only then makes every statement that would change the database fail on
        // this connection.
        db->exec("PRAGMA query_only = ON");
        return db;
    } catch (...) {
        const MailStoreException error =
            MailStoreException::fromCurrent(QStringLiteral("cannot open the mail cache"));
        throw MailStoreException(MailStoreException::Kind::OpenFailed, error.detail(), error.sqliteCode());
    }
}

} // namespace MailStoreOpener
