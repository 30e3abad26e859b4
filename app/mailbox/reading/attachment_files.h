#pragma once

#include "mailbox/reading/attachment_action_exception.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Blocking file work of the attachment actions, run on worker threads. Each answers its failure, nothing on
// success.
namespace AttachmentFiles {

// Creates the folder (with its parents) readable only by this user; refuses a folder that is a symbolic
// link or belongs to another user.
std::optional<AttachmentActionError> preparePrivateFolder(const QString &folder);
// Keeps the file at path when it already holds exactly bytes; otherwise writes them under a temporary name
// beside it (flushed) and renames that over path, so that no reader ever sees half a file and a file that
// only has the same length is never taken for this one.
std::optional<AttachmentActionError> writeUnlessSame(const QString &path, const QByteArray &bytes);
// Whether path names a file directly inside folder (no separators or dot tricks leave it).
bool isDirectlyInside(const QString &folder, const QString &path);
// Marks a file written from a received message as coming from the internet where the system keeps such a
// mark (Windows: the Zone.Identifier stream, so that the system's own checks run when it is opened).
void markAsDownloaded(const QString &path);

} // namespace AttachmentFiles
