#pragma once

#include <QString>
#include <QtGlobal>

// Which message an attachment belongs to; built by the mailbox screen from the open message.
struct AttachmentCacheIdentity {
    QString accountEmail;
    QString folderPath;
    qint64 uid = 0; // the message UID, else its sequence number, else 0

    // accountEmail, folderPath, uid (decimal), fileName and mimeType joined with U+0000.
    QString logicalKey(const QString &fileName, const QString &mimeType) const;

    bool operator==(const AttachmentCacheIdentity &) const = default;
};
