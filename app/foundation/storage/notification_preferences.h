#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// Desktop notification settings. Missing members read as true; any member of another type makes the
// whole record read as the defaults.
struct NotificationPreferences {
    bool enabled = true;
    bool sound = true;
    bool preview = true;
    bool badge = true;

    static NotificationPreferences fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    NotificationPreferences copyWith(std::optional<bool> enabled = {}, std::optional<bool> sound = {},
                                     std::optional<bool> preview = {}, std::optional<bool> badge = {}) const;
    bool operator==(const NotificationPreferences &) const = default;
};
