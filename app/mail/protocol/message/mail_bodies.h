#pragma once

#include "mail/protocol/message/gmime_include.h"

#include <QString>

// The bodies of an outgoing message: a multipart/alternative of the plain text and then the HTML. Images
// embedded in the HTML as data URIs (InlineImages::extractDataImages) leave it: the HTML goes into a
// multipart/related followed by one inline part per image ("image1.png", ...), which the HTML references by
// "cid:" and the part names by its Content-ID. A malformed or oversized embedded image stays where it was.
namespace MailBodies {

// The bodies as a new MIME object (a new reference the caller owns).
GMimeObject *build(const QString &html, const QString &text);
// Adds the bodies to a message under construction: as the next part of parent (a multipart/mixed that
// also holds the files).
void addMailBodies(GMimeMultipart *parent, const QString &html, const QString &text);

} // namespace MailBodies
