/*
 * Derives every path of the store from one folder, "mail_core" under the given data folder. The
 * set-aside and migrated names add a suffix to the database and legacy-cache paths, so those files
 * sit beside the originals.
 */
#include "mail/store/sqlite/mail_store_files.h"

MailStoreFiles::MailStoreFiles(const QString &dataDir) : m_folder(dataDir + QStringLiteral("/mail_core")) {}

QString MailStoreFiles::database() const
{
    return m_folder + QStringLiteral("/vontari_mail_v2.sqlite");
}

QString MailStoreFiles::marker() const
{
    return m_folder + QStringLiteral("/.sqlite_migration_done");
}

QString MailStoreFiles::legacyCache() const
{
    return m_folder + QStringLiteral("/mail_cache_v1.json");
}

QString MailStoreFiles::migratedLegacy() const
{
    return legacyCache() + QStringLiteral(".migrated");
}

QString MailStoreFiles::setAside() const
{
    return database() + QStringLiteral(".unreadable");
}
