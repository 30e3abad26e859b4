#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// A reusable message text the user saved from the compose screen. `id` is the creation time in
// microseconds since the epoch, as decimal text.
struct ComposeTemplate {
    QString id;
    QString name;
    QString subject;
    QString body;

    // Lenient: the text form of each member, "" when absent.
    static ComposeTemplate fromJson(const nlohmann::ordered_json &json);
    // "id", "name", "subject", "body", in that order.
    nlohmann::ordered_json toJson() const;
    bool operator==(const ComposeTemplate &) const = default;
};
