#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// App-lock settings. "auto_lock_minutes" is read leniently (unreadable gives 5); a boolean member of
// another type makes the whole record read as the defaults.
struct SecurityPreferences {
    bool pinEnabled = false;
    bool lockOnStartup = false;
    bool lockWhenBackgrounded = true;
    int autoLockMinutes = 5;
    bool hideNotificationPreview = false;

    static SecurityPreferences fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    SecurityPreferences copyWith(std::optional<bool> pinEnabled = {}, std::optional<bool> lockOnStartup = {},
                                 std::optional<bool> lockWhenBackgrounded = {},
                                 std::optional<int> autoLockMinutes = {},
                                 std::optional<bool> hideNotificationPreview = {}) const;
    bool operator==(const SecurityPreferences &) const = default;
};
