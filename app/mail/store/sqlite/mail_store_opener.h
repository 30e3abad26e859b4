#pragma once

#include "mail/store/sqlite/mail_store_files.h"

#include <memory>
#include <optional>

class SqliteDatabase;

// Opens the store's connections. The writer prepares the file (folder, PRAGMAs, schema create or
// upgrade); readers open the prepared file afterwards.
namespace MailStoreOpener {

struct WriterOptions {
    // Upper bound on the database size in pages (SQLite's max_page_count); a write beyond it fails as
    // on a full disk.
    std::optional<int> maxPageCount;
};

// A file that is not a database, is damaged, or holds another program's tables is moved aside to
// MailStoreFiles::setAside() (kept for inspection, replacing an earlier one) and a new database is
// created in its place. Anything else fails with MailStoreException. Every failure is logged.
std::unique_ptr<SqliteDatabase> openWriter(const MailStoreFiles &files, const WriterOptions &options);
std::unique_ptr<SqliteDatabase> openReader(const MailStoreFiles &files);

} // namespace MailStoreOpener
