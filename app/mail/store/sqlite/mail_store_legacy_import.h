#pragma once

#include "mail/store/sqlite/mail_store_files.h"

class SqliteDatabase;

// The one-time import of the JSON cache of earlier versions ("mail_cache_v1.json") into the database.
namespace MailStoreLegacyImport {

enum class Outcome {
    AlreadyDone, // the marker exists
    NoLegacy,    // no legacy file: the marker now says "no-legacy"
    Imported,    // imported, file renamed, marker written with the time
    Failed, // unreadable, not an object, wrong types or a failed write: no marker, tried again next start
};

// Never throws: failures are logged and leave no marker.
Outcome _migrateLegacyJson(SqliteDatabase &db, const MailStoreFiles &files);

} // namespace MailStoreLegacyImport
