#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One entry of the attachment cache index: which attachment (logical key) lives in which content file.
struct CachedAttachmentEntry {
    QString logicalKey;                              // "logical_key"
    QString hash;                                    // "hash": lower-case hexadecimal SHA-256 of the bytes
    QString fileName = QStringLiteral("attachment"); // "file_name"
    QString mimeType = QStringLiteral("application/octet-stream"); // "mime_type"
    qint64 size = 0;                                               // "size", bytes
    std::optional<QDateTime> createdAt;                            // "created_at", local time
    std::optional<QDateTime> lastAccessedAt;                       // "last_accessed_at"
    std::optional<QString> path;                                   // "path": full path of the content file

    // Missing (or null) members take their defaults. Throws std::invalid_argument when json is not an
    // object, a member has the wrong type or a date-time cannot be read.
    static CachedAttachmentEntry fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    CachedAttachmentEntry copyWith(std::optional<QDateTime> lastAccessedAt) const;

    bool operator==(const CachedAttachmentEntry &) const = default;
};
