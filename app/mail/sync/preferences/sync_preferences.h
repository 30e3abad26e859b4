#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// The user's sync settings. JSON keys are the field names; missing members take their defaults, and a
// value that is not an object or has a member of the wrong type reads as the defaults.
struct SyncPreferences {
    bool backgroundSync = true; // run the background scheduler at all
    int intervalMinutes = 5;    // minutes between background cycles
    bool autoRetry = true;
    bool quietHoursEnabled = false;
    int quietStartMinutes = 1320; // minutes after local midnight (22:00)
    int quietEndMinutes = 420;    // minutes after local midnight (07:00)

    static SyncPreferences fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    SyncPreferences copyWith(std::optional<bool> backgroundSync = {}, std::optional<int> intervalMinutes = {},
                             std::optional<bool> autoRetry = {}, std::optional<bool> quietHoursEnabled = {},
                             std::optional<int> quietStartMinutes = {},
                             std::optional<int> quietEndMinutes = {}) const;
    bool operator==(const SyncPreferences &) const = default;
};
