#pragma once

#include <QString>

// Attachment file names come from messages: before such a name is used for anything on disk it is reduced
// to one plain file name that cannot leave its folder.
namespace AttachmentFileName {

// The last path component without control characters and the characters Windows forbids in names,
// trimmed of blanks and dots at both ends and limited to 200 characters; "attachment" when nothing
// usable is left.
QString clean(const QString &name);

} // namespace AttachmentFileName
