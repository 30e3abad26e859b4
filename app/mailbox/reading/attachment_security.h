#pragma once

#include "mailbox/reading/attachment_security_report.h"

#include <QString>

// Checks attachment file names for unsafe paths, dangerous and double extensions, media types that do not
// match the extension and characters that disguise the name, and cleans names for use on disk on every
// platform. Never fails.
class AttachmentSecurity {
public:
    static constexpr qsizetype maxNameLength = 180; // UTF-16 units
    static constexpr qsizetype maxNameBytes = 240;  // UTF-8 bytes: file systems allow 255 per name

    static AttachmentSecurityReport inspect(const QString &fileName, const QString &mimeType);
    // A plain file name for any file system: no path separators, characters Windows reserves, control or
    // invisible formatting characters, dot runs, leading dots, trailing dots or spaces, or device names
    // (CON, NUL, COM1, ...); at most 180 characters and 240 UTF-8 bytes with the extension kept;
    // "attachment" when nothing is left.
    static QString sanitizeFileName(const QString &name);
    // The text of one risk in the current language.
    static QString reasonText(AttachmentRisk risk);
    // What could happen when a file with these risks is opened, in the current language: the sentence the
    // confirmation shows.
    static QString riskWarning(const AttachmentSecurityReport &report);

    static bool _isDangerousExtension(const QString &extension);
};
