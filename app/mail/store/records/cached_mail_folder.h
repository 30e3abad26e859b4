#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One folder of one account in the offline cache. Primary key (accountId, path).
// The JSON keys are the columns of the folders table.
struct CachedMailFolder {
    QString accountId;
    QString path;
    QString displayName;
    std::optional<QString> specialUse; // the folder's IconKind name: "inbox", "sent", ..., "folder"
    qint64 unreadCount = 0;
    qint64 messageCount = 0;
    QDateTime updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

    static CachedMailFolder fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const CachedMailFolder &) const = default;
};
