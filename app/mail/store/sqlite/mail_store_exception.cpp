/*
 * Defines the store's single exception type: a kind, a detail for the log and an optional SQLite
 * result code. Two factories cover open and unreadable failures, and a translator turns whatever
 * exception is in flight into this type, prefixed with the operation.
 */
#include "mail/store/sqlite/mail_store_exception.h"

#include "mail/store/records/mail_record_format_error.h"
#include "mail/store/sqlite/sqlite_error.h"

MailStoreException::MailStoreException(Kind kind, const QString &detail, int sqliteCode)
    : std::runtime_error(detail.toStdString()), m_kind(kind), m_detail(detail), m_sqliteCode(sqliteCode)
{}

MailStoreException MailStoreException::openFailed(const QString &detail)
{
    return MailStoreException(Kind::OpenFailed, detail);
}

MailStoreException MailStoreException::unreadable(const QString &detail)
{
    return MailStoreException(Kind::Unreadable, detail);
}

// Must be called inside a catch block, where the bare rethrow re-raises the current exception so
// the handlers can sort it. For example, a damaged-file SqliteError during "open" becomes
// Unreadable with the detail "open: " plus its message, and it keeps its code.
MailStoreException MailStoreException::fromCurrent(const QString &operation)
{
    const QString prefix = operation + QStringLiteral(": ");
    try {
        throw;
    } catch (const MailStoreException &e) {
        return MailStoreException(e.kind(), prefix + e.detail(), e.sqliteCode());
    } catch (const SqliteError &e) {
        const Kind kind = e.isDamagedFile() ? Kind::Unreadable : Kind::Sql;
        return MailStoreException(kind, prefix + QString::fromUtf8(e.what()), e.code());
    } catch (const MailRecordFormatError &e) {
        return MailStoreException(Kind::Format, prefix + QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return MailStoreException(Kind::Sql, prefix + QString::fromUtf8(e.what()));
    } catch (...) {
        return MailStoreException(Kind::Sql, prefix + QStringLiteral("unknown failure"));
    }
}
