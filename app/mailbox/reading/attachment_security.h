#pragma once

#include "mailbox/reading/attachment_security_report.h"

#include <QString>

// Checks attachment file names for unsafe paths, dangerous and double extensions and media types that do
// not match the extension, and cleans names for use on disk. Never fails.
class AttachmentSecurity {
public:
    static AttachmentSecurityReport inspect(const QString &fileName, const QString &mimeType);
    // A plain file name without path separators, reserved characters or dot runs, at most 180 characters
    // (the extension kept); "attachment" when nothing is left.
    static QString sanitizeFileName(const QString &name);

    static bool _isDangerousExtension(const QString &extension);
};
