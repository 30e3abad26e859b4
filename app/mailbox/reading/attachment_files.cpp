#include "mailbox/reading/attachment_files.h"

#include "foundation/localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace AttachmentFiles {

QString preparePrivateFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        return AppText::tr(QStringLiteral("The attachment folder is not safe to use: "),
                           QStringLiteral("Dosja e attachment-eve nuk është e sigurt: ")) +
               folder;
    if (!QDir().mkpath(folder))
        return AppText::tr(QStringLiteral("The folder could not be created: "),
                           QStringLiteral("Dosja nuk u krijua dot: ")) +
               folder;
#ifdef Q_OS_UNIX
    const QFileInfo created(folder);
    if (created.ownerId() != ::getuid())
        return AppText::tr(QStringLiteral("The attachment folder is not safe to use: "),
                           QStringLiteral("Dosja e attachment-eve nuk është e sigurt: ")) +
               folder;
#endif
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {};
}

QString writeUnlessSame(const QString &path, const QByteArray &bytes)
{
    QFile existing(path);
    if (existing.exists() && existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly)) {
        if (existing.readAll() == bytes)
            return {};
        existing.close();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString().isEmpty() ? AppText::tr(QStringLiteral("The file could not be written."),
                                                          QStringLiteral("Skedari nuk u shkrua dot."))
                                            : file.errorString();
    return {};
}

bool isDirectlyInside(const QString &folder, const QString &path)
{
    const QString parent = QFileInfo(path).absoluteDir().absolutePath();
    return QDir::cleanPath(parent) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) &&
           QFileInfo(path).fileName() != QLatin1String("..") &&
           QFileInfo(path).fileName() != QLatin1String(".");
}

} // namespace AttachmentFiles
