#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// One entry of the in-app notification centre.
struct StoredMailNotification {
    QString id;
    QString accountEmail;
    QString sender;
    QString subject;
    QString preview;
    QDateTime receivedAt;
    QString messageKey;
    bool isRead = false;

    // Throws std::invalid_argument when json is not an object or a member has the wrong type
    // (text members must be strings, "is_read" a boolean). An unreadable "received_at" gives the
    // local epoch.
    static StoredMailNotification fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const StoredMailNotification &) const = default;
};
