#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// The one error of the local mail store: its kind (the screen that shows it chooses the words, see
// MailErrorText) and detail(), what failed, for the log (never values of mail rows, never secrets).
class MailStoreException : public std::runtime_error {
public:
    enum class Kind {
        OpenFailed, // the folder or the database file cannot be opened or prepared
        Unreadable, // not a database, damaged pages, or another program's tables
        Sql,        // a statement failed (full disk, read-only file, busy, ...)
        Format,     // a stored row or legacy record holds a value of the wrong type
    };

    MailStoreException(Kind kind, const QString &detail, int sqliteCode = 0);

    static MailStoreException openFailed(const QString &detail);
    static MailStoreException unreadable(const QString &detail);

    // The exception in flight as a MailStoreException (SqliteError and MailRecordFormatError are
    // translated, anything else becomes an Sql error), with what it was doing in front of its detail.
    static MailStoreException fromCurrent(const QString &operation);

    Kind kind() const { return m_kind; }
    int sqliteCode() const { return m_sqliteCode; }
    QString detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
    int m_sqliteCode;
};
