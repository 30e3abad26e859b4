#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// The device-local draft of a new message: the raw field texts as typed.
struct LocalComposeDraft {
    QString accountEmail;
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;
    QDateTime updatedAt;

    // Lenient: text forms of the members, "" when absent; an unreadable "updated_at" gives the local epoch.
    static LocalComposeDraft fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // To, CC, BCC, subject and body are all blank.
    bool isEmpty() const;
    bool operator==(const LocalComposeDraft &) const = default;
};
