#pragma once

#include "mail/protocol/message/gmime_include.h"

#include <QByteArray>
#include <QString>

// Small constructors of outgoing MIME parts. Each returns a new reference the caller owns.
namespace GMimeOutgoingParts {

// A text/<subtype> part in UTF-8.
GMimeObject *textPart(const char *subtype, const QString &text);
// A base64 part of type/subtype holding bytes.
GMimeObject *dataPart(const char *type, const char *subtype, const QByteArray &bytes);
// A base64 part of type/subtype whose content is the file at path, read only while the part is written.
// Null when the file cannot be opened.
GMimeObject *filePart(const char *type, const char *subtype, const QString &path);
// Adds child to parent and gives up the caller's reference to it.
void addTo(GMimeMultipart *parent, GMimeObject *child);

} // namespace GMimeOutgoingParts
