#pragma once

#include <QByteArray>

// The bytes of an attachment found in (or just stored into) the attachment cache.
struct CachedAttachmentData {
    QByteArray bytes;

    bool operator==(const CachedAttachmentData &) const = default;
};
