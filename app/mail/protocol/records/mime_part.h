#pragma once

#include <QByteArray>
#include <QString>

// One part of a parsed message, with its transfer encoding removed and, for text parts, its charset decoded.
struct MimePart {
    QString mediaType;   // lower-case "type/subtype", e.g. "text/html", "image/png"
    QString charset;     // as declared, may be empty
    QString disposition; // lower-case "attachment", "inline" or empty
    QString fileName;    // decoded file name (RFC 2231 / RFC 2047), may be empty
    QString contentId;   // Content-ID header value as written, may be empty
    QByteArray data;     // decoded content
    QString text;        // decoded text of a text/* part, empty otherwise
    int depth = 0;       // nesting level below the message (0 for a single-part message)

    bool isAttachmentDisposition() const { return disposition == QLatin1String("attachment"); }
    bool operator==(const MimePart &) const = default;
};
