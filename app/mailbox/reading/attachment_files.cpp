/*
 * Performs the blocking disk steps of attachment actions: preparing a private folder, writing
 * bytes atomically unless the file already matches, checking that a path stays in its folder, and
 * tagging written files as downloaded on Windows. Each failing step returns an
 * AttachmentActionError instead of throwing.
 */
#include "mailbox/reading/attachment_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace AttachmentFiles {

std::optional<AttachmentActionError> preparePrivateFolder(const QString &folder)
{
    using K = AttachmentActionError::Kind;
    // This is checked before mkpath, so an existing link is refused instead of followed.
    if (QFileInfo(folder).isSymLink())
        return AttachmentActionError{K::unsafeFolder, folder};
    if (!QDir().mkpath(folder))
        return AttachmentActionError{K::folderNotCreated, folder};
    // The folder is re-read after mkpath because it may have existed already, so its type and
    // owner are checked afresh.
    const QFileInfo created(folder);
    if (created.isSymLink() || !created.isDir())
        return AttachmentActionError{K::unsafeFolder, folder};
#ifdef Q_OS_UNIX
    if (created.ownerId() != ::getuid())
        return AttachmentActionError{K::unsafeFolder, folder};
#endif
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return std::nullopt;
}

std::optional<AttachmentActionError> writeUnlessSame(const QString &path, const QByteArray &bytes)
{
    QFile existing(path);
    // Contents are compared only when the sizes match, so a file of a different length is never
    // read.
    if (existing.exists() && existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly)) {
        if (existing.readAll() == bytes)
            return std::nullopt;
        existing.close();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return AttachmentActionError{AttachmentActionError::Kind::notWritten, file.errorString()};
    return std::nullopt;
}

bool isDirectlyInside(const QString &folder, const QString &path)
{
    const QString parent = QFileInfo(path).absoluteDir().absolutePath();
    // Compares the cleaned parent directory with the folder; for example, folder /t/a and path
    // /t/a/x.pdf match, while /t/a/sub/x.pdf does not.
    return QDir::cleanPath(parent) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) &&
           QFileInfo(path).fileName() != QLatin1String("..") &&
           QFileInfo(path).fileName() != QLatin1String(".");
}

void markAsDownloaded(const QString &path)
{
#ifdef Q_OS_WIN
    // Zone 3 is the internet zone: SmartScreen checks programs and Office opens documents in Protected View.
    QFile zone(path + QStringLiteral(":Zone.Identifier"));
    if (zone.open(QIODevice::WriteOnly | QIODevice::Truncate))
        zone.write("[ZoneTransfer]\r\nZoneId=3\r\n");
#else
    Q_UNUSED(path);
#endif
}

} // namespace AttachmentFiles
