#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// Privacy settings of the message reader. Any member of another type makes the whole record read as
// the defaults.
struct PrivacyPreferences {
    bool blockRemoteImages = false;
    bool blockTrackingPixels = true;
    bool confirmExternalLinks = true;

    static PrivacyPreferences fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    PrivacyPreferences copyWith(std::optional<bool> blockRemoteImages = {},
                                std::optional<bool> blockTrackingPixels = {},
                                std::optional<bool> confirmExternalLinks = {}) const;
    bool operator==(const PrivacyPreferences &) const = default;
};
