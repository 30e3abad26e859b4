#pragma once

#include <QString>

#include <stdexcept>

// A failure of the attachment cache's file work (folder, content file or index cannot be written).
class AttachmentCacheError : public std::runtime_error {
public:
    explicit AttachmentCacheError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
