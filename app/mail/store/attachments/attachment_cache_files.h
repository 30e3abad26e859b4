#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Blocking file work of the attachment cache, run on worker threads. Content files are named only by
// the SHA-256 of their bytes, so no name from a message ever reaches the disk.
namespace AttachmentCacheFiles {

// <dataDir>/vontari_mail/attachment_cache
QString folderFor(const QString &dataDir);
QString indexPath(const QString &folder); // "index.json"
// <folder>/<hash>.bin
QString contentPath(const QString &folder, const QString &hash);
// Whether path is exactly the content file of hash (64 lower-case hexadecimal digits) in folder.
bool isContentPath(const QString &folder, const QString &path, const QString &hash);

QString sha256Hex(const QByteArray &bytes);

// Each returns an error text, empty on success.
QString createFolder(const QString &folder);
QString writeFile(const QString &path, const QByteArray &bytes); // atomic replace, flushed to disk

struct StoredContent {
    QString hash;
    QString error; // empty on success
};
// Hashes the bytes and writes them to the folder unless a file for that hash exists already.
StoredContent storeContent(const QString &folder, const QByteArray &bytes);

struct ReadContent {
    QByteArray bytes;
    QString hash; // of the bytes read; empty when the file is missing or unreadable
};
ReadContent readContent(const QString &path);

// none when the file does not exist or cannot be read.
std::optional<QByteArray> readFile(const QString &path);

// The paths of the list whose files do not exist.
QStringList missingFiles(const QStringList &paths);

} // namespace AttachmentCacheFiles
