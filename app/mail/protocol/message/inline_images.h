#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An image that travels as a related MIME part, referenced from the HTML body by Content-ID.
struct InlineImage {
    QString contentId; // without angle brackets
    QString mimeType;
    QByteArray bytes;

    bool operator==(const InlineImage &) const = default;
};

struct DataImageExtraction {
    QString html;
    QList<InlineImage> images;

    bool operator==(const DataImageExtraction &) const = default;
};

// Moves images embedded as base64 data URIs out of outgoing HTML: each becomes an InlineImage and its
// src attribute a "cid:" reference. Invalid, empty or oversized (over 2 MiB) images stay as written.
class InlineImages {
public:
    static constexpr qsizetype maxImageBytes = 2 * 1024 * 1024;
    static constexpr const char *contentIdDomain = "vontari.mail";

    static DataImageExtraction extractDataImages(const QString &html);
    // The same with a given stamp (normally the current time in microseconds, base 36).
    static DataImageExtraction _extractDataImages(const QString &html, const QString &stamp);
};
