/*
 * Holds path rules and blocking file operations for the attachment cache. Failures come back as
 * error strings or empty results, not exceptions, so the manager can run these through
 * QtConcurrent and inspect the outcome on its own thread. Content files are named by the
 * lower-case SHA-256 hex of their bytes.
 */
#include "mail/store/attachments/attachment_cache_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

QString AttachmentCacheFiles::folderFor(const QString &dataDir)
{
    return QDir::cleanPath(dataDir + QStringLiteral("/vontari_mail/attachment_cache"));
}

QString AttachmentCacheFiles::indexPath(const QString &folder)
{
    return folder + QStringLiteral("/index.json");
}

QString AttachmentCacheFiles::contentPath(const QString &folder, const QString &hash)
{
    return folder + u'/' + hash + QStringLiteral(".bin");
}

bool AttachmentCacheFiles::isContentPath(const QString &folder, const QString &path, const QString &hash)
{
    static const QRegularExpression hexHash(QStringLiteral("^[0-9a-f]{64}$"));
    // Both checks are needed: the pattern rejects hashes that contain separators or dots, and
    // comparing the cleaned path rejects an entry such as <folder>/../x.bin that points outside
    // the folder.
    return hexHash.match(hash).hasMatch() && QDir::cleanPath(path) == contentPath(folder, hash);
}

QString AttachmentCacheFiles::sha256Hex(const QByteArray &bytes)
{
    // toHex gives lower-case digits, 64 of them for SHA-256, which matches the pattern in
    // isContentPath.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString AttachmentCacheFiles::createFolder(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create the attachment cache folder");
    }
    return QString();
}

QString AttachmentCacheFiles::writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // A short write or failed commit leaves any earlier file untouched; the error text is taken
    // before the temporary file is discarded.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    return QString();
}

AttachmentCacheFiles::StoredContent AttachmentCacheFiles::storeContent(const QString &folder,
                                                                       const QByteArray &bytes)
{
    StoredContent result;
    result.hash = sha256Hex(bytes);
    const QString path = contentPath(folder, result.hash);
    // An existing file with this hash already holds the same bytes, so it is reused, not
    // rewritten; the hash is returned either way.
    if (!QFileInfo::exists(path)) {
        result.error = writeFile(path, bytes);
    }
    return result;
}

AttachmentCacheFiles::ReadContent AttachmentCacheFiles::readContent(const QString &path)
{
    ReadContent result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    result.bytes = file.readAll();
    // A failed read yields empty bytes and an empty hash, which the manager's read() treats as a
    // damaged file.
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        return result;
    }
    result.hash = sha256Hex(result.bytes);
    return result;
}

std::optional<QByteArray> AttachmentCacheFiles::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

QStringList AttachmentCacheFiles::missingFiles(const QStringList &paths)
{
    QStringList missing;
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path)) {
            missing.append(path);
        }
    }
    return missing;
}
