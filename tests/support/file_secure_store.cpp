/*
 * Maps each key to one file in a folder. QSaveFile replaces a file only when the write is
 * complete.
 */
#include "support/file_secure_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString FileSecureStore::_path(const QString &key) const
{
    // Hex of the UTF-8 key makes any key a valid file name, and distinct keys get distinct names:
    // "ab" becomes "6162".
    return QDir(m_folder).filePath(QString::fromLatin1(key.toUtf8().toHex()));
}

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key)
{
    QFile file(_path(key));
    // No file means no value; a file that exists but cannot be opened throws.
    if (!file.exists())
        co_return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStoreError(QStringLiteral("cannot read ") + key);
    co_return QString::fromUtf8(file.readAll());
}

QCoro::Task<void> FileSecureStore::write(QString key, QString value)
{
    QDir().mkpath(m_folder);
    QSaveFile file(_path(key));
    if (!file.open(QIODevice::WriteOnly) || file.write(value.toUtf8()) < 0 || !file.commit())
        throw SecureStoreError(QStringLiteral("cannot write ") + key);
    co_return;
}

QCoro::Task<void> FileSecureStore::remove(QString key)
{
    QFile::remove(_path(key));
    co_return;
}
