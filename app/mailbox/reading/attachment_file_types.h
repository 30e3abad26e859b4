#pragma once

#include <QString>
#include <QStringList>

// The file types the attachment checks know: extensions that can run code when a file is opened, and the
// extensions allowed for a few common media types.
namespace AttachmentFileTypes {

// Whether a lower-case extension (without the dot) names a program, script, installer, disk image or
// shortcut.
bool isDangerousExtension(const QString &extension);
// The extensions allowed for a lower-case media type (without parameters); empty when the type is not known.
QStringList extensionsOf(const QString &mediaType);

} // namespace AttachmentFileTypes
