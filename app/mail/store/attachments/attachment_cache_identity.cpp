/*
 * Builds one attachment's cache key; the NUL separators keep account "a" with folder "bc" distinct
 * from account "ab" with folder "c".
 */
#include "mail/store/attachments/attachment_cache_identity.h"

QString AttachmentCacheIdentity::logicalKey(const QString &fileName, const QString &mimeType) const
{
    const QChar nul(u'\0');
    return accountEmail + nul + folderPath + nul + QString::number(uid) + nul + fileName + nul + mimeType;
}
