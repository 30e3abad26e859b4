#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// A message hidden until a given time.
struct StoredSnoozedMessage {
    QString messageKey;
    QDateTime until;

    // Lenient: text forms of the members; an unreadable "until" gives the local epoch.
    static StoredSnoozedMessage fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const StoredSnoozedMessage &) const = default;
};
