/*
 * Returns the trimmed text of the first non-attachment part of a given media type, passing over
 * parts whose text is blank.
 */
#include "mail/protocol/records/mime_message.h"

std::optional<QString> MimeMessage::firstText(const QString &mediaType) const
{
    for (const MimePart &part : parts) {
        if (part.mediaType != mediaType || part.isAttachmentDisposition())
            continue;
        const QString trimmed = part.text.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}
