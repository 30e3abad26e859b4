#pragma once

#include "mail/protocol/message/outgoing_message.h"

#include <QByteArray>

// Builds RFC 822 bytes from an OutgoingMessage with the MIME library: From/To/Cc(/Bcc)/Subject/Date/
// Message-ID (and In-Reply-To/References for a reply or forward), the bodies as multipart/alternative
// (text, then HTML; images embedded in the HTML as data URIs become inline parts of a multipart/related
// with Content-IDs), and the files as base64 application/octet-stream attachments, all under
// multipart/mixed when there are files.
// Safe to call from worker threads.
class OutgoingMessageBuilder {
public:
    // includeBcc: write the Bcc header (stored copies), or leave it out (the copy handed to SMTP).
    static QByteArray build(const OutgoingMessage &message, bool includeBcc = true);
    // The same message written to a file (created or truncated) instead of memory; file parts with a path
    // are read from their files as they are written, so a large message is never held whole. False when
    // the message could not be built or written.
    static bool writeTo(const OutgoingMessage &message, bool includeBcc, const QString &path);
};
