#pragma once

#include <QString>

// Where the local mail store keeps its files, all in one "mail_core" folder under the data folder.
class MailStoreFiles {
public:
    explicit MailStoreFiles(const QString &dataDir);

    QString folder() const { return m_folder; }
    QString database() const;       // "vontari_mail_v2.sqlite"
    QString marker() const;         // ".sqlite_migration_done"
    QString legacyCache() const;    // "mail_cache_v1.json"
    QString migratedLegacy() const; // the legacy cache after its import
    // Where a damaged or foreign database file is moved so a fresh one can take its place.
    QString setAside() const;

private:
    QString m_folder;
};
