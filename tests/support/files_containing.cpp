/*
 * Walks every file below the folder, reads each one whole and collects the paths whose bytes hold
 * the needle; files that cannot be opened are passed over.
 */
#include "support/files_containing.h"

#include <QDirIterator>
#include <QFile>

QStringList filesContaining(const QString &folder, const QByteArray &needle)
{
    QStringList hits;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            hits.append(file.fileName());
    }
    return hits;
}
