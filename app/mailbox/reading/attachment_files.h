#pragma once

#include <QByteArray>
#include <QString>

// Blocking file work of the attachment actions, run on worker threads. Each returns an error text, empty on
// success.
namespace AttachmentFiles {

// Creates the folder (with its parents) readable only by this user; refuses a folder that is a symbolic
// link or belongs to another user.
QString preparePrivateFolder(const QString &folder);
// Writes bytes to path (replacing atomically, flushed) unless the file there already holds exactly them.
QString writeUnlessSame(const QString &path, const QByteArray &bytes);
// Whether path names a file directly inside folder (no separators or dot tricks leave it).
bool isDirectlyInside(const QString &folder, const QString &path);

} // namespace AttachmentFiles
