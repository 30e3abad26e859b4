#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One downloadable part or inline image of a message.
struct MailAttachmentItem {
    QString fileName;
    QString mimeType;
    qint64 size = 0;
    std::optional<QByteArray> data;
    std::optional<QString> contentId; // without the surrounding angle brackets

    bool isImage() const;
    bool isPdf() const;
    bool isText() const;
    bool canPreviewInApp() const { return isImage() || isPdf() || isText(); }
    bool canPreview() const { return canPreviewInApp() || isPdf(); }
    // "image", "pdf", "text", "audio", "video", "archive", "document", "spreadsheet" or "file".
    QString category() const;

    bool operator==(const MailAttachmentItem &) const = default;
};
