/*
 * Imports the JSON cache of earlier versions into the database once, guarded by a marker file. The
 * marker is checked first. Then the JSON is parsed, its four lists are decoded and written through
 * MailStoreSql, the legacy file is renamed, and only then is the marker written. A failure at any
 * point before the marker leaves the import to be tried again at the next start. Errors are logged
 * and returned as Outcome::Failed rather than thrown.
 */
#include "mail/store/sqlite/mail_store_legacy_import.h"

#include "foundation/log.h"
#include "foundation/storage/iso_date_time.h"
#include "mail/store/records/cached_mail_folder.h"
#include "mail/store/records/cached_mail_message.h"
#include "mail/store/records/mail_sync_state.h"
#include "mail/store/records/pending_mail_operation.h"
#include "mail/store/sqlite/mail_store_exception.h"
#include "mail/store/sqlite/mail_store_sql.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace MailStoreLegacyImport {
namespace {

using Json = nlohmann::ordered_json;

// The objects of json[key]; a missing or non-list value is empty, entries that are not objects are skipped.
template <typename Record> QList<Record> decodeList(const Json &json, const char *key)
{
    // Anything Record::fromJson throws is not caught here; it reaches the catch in
    // _migrateLegacyJson, which reports Failed.
    QList<Record> records;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_array()) {
        return records;
    }
    for (const Json &entry : *it) {
        if (entry.is_object()) {
            records.append(Record::fromJson(entry));
        }
    }
    return records;
}

void writeMarker(const MailStoreFiles &files, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the marker only on commit, so a
    // half-written marker never appears.
    QSaveFile file(files.marker());
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        throw MailStoreException::openFailed(QStringLiteral("cannot write the import marker: ") +
                                             file.errorString());
    }
}

void log(const QString &message)
{
    logLine("vontari.mail_core", QStringLiteral("legacy cache import: ") + message);
}

} // namespace

Outcome _migrateLegacyJson(SqliteDatabase &db, const MailStoreFiles &files)
{
    try {
        // The marker alone decides: once it exists, the legacy file is never looked at again, even
        // if it reappears.
        if (QFile::exists(files.marker())) {
            return Outcome::AlreadyDone;
        }
        if (!QFile::exists(files.legacyCache())) {
            // Writing the marker here makes later starts stop at the first check instead of
            // probing for the legacy file again.
            writeMarker(files, QStringLiteral("no-legacy"));
            return Outcome::NoLegacy;
        }
        QFile file(files.legacyCache());
        if (!file.open(QIODevice::ReadOnly)) {
            log(QStringLiteral("cannot read the file: ") + file.errorString());
            return Outcome::Failed;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        // With exceptions turned off, invalid JSON gives a discarded value instead of throwing,
        // and that value fails the is_object check below.
        const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (!json.is_object()) {
            log(QStringLiteral("the file is not a JSON object; left in place"));
            return Outcome::Failed;
        }

        const auto folders = decodeList<CachedMailFolder>(json, "folders");
        const auto messages = decodeList<CachedMailMessage>(json, "messages");
        const auto states = decodeList<MailSyncState>(json, "sync_states");
        const auto operations = decodeList<PendingMailOperation>(json, "operations");

        // Folders are grouped so that MailStoreSql::saveFolders receives one account's folders per
        // call; QMap visits the accounts in key order.
        QMap<QString, QList<CachedMailFolder>> byAccount;
        for (const CachedMailFolder &folder : folders) {
            byAccount[folder.accountId].append(folder);
        }
        for (const auto &group : std::as_const(byAccount)) {
            MailStoreSql::saveFolders(db, group);
        }
        MailStoreSql::saveMessages(db, messages);
        for (const MailSyncState &state : states) {
            MailStoreSql::saveSyncState(db, state);
        }
        for (const PendingMailOperation &operation : operations) {
            MailStoreSql::savePendingOperation(db, operation);
        }

        // A leftover from an earlier run would make the rename fail and the import repeat forever.
        QFile::remove(files.migratedLegacy());
        // The rename comes before the marker: if it fails, no marker is written and the next start
        // imports again, while the rows saved above stay in the database.
        if (!QFile::rename(files.legacyCache(), files.migratedLegacy())) {
            log(QStringLiteral("imported, but the file could not be renamed; will try again"));
            return Outcome::Failed;
        }
        writeMarker(files, IsoDateTime::format(QDateTime::currentDateTime()));
        log(QStringLiteral("imported %1 folders, %2 messages, %3 sync states, %4 pending operations")
                .arg(folders.size())
                .arg(messages.size())
                .arg(states.size())
                .arg(operations.size()));
        return Outcome::Imported;
    } catch (...) {
        const MailStoreException error =
            MailStoreException::fromCurrent(QStringLiteral("legacy cache import"));
        logLine("vontari.mail_core", error.detail() + QStringLiteral("; will try again at the next start"));
        return Outcome::Failed;
    }
}

} // namespace MailStoreLegacyImport
