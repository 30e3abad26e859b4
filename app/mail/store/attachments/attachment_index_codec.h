#pragma once

#include "mail/store/attachments/cached_attachment_entry.h"

#include <QList>
#include <QString>

// The text of the attachment cache's "index.json": a JSON array with one object per entry.
namespace AttachmentIndexCodec {

// The entries' objects in the given order.
QString encodeAttachmentIndex(const QList<CachedAttachmentEntry> &entries);

// The entries of an index text: a top level other than an array gives none, entries that are not
// objects or have an empty logical key are skipped. Throws std::invalid_argument for text that is not
// JSON and for an entry that cannot be decoded.
QList<CachedAttachmentEntry> decodeAttachmentIndex(const QString &text);

} // namespace AttachmentIndexCodec
