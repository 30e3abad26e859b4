#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// Privacy settings: the message reader's switches and whether anonymous usage and error reports are sent
// (on unless the user turns it off; the provider can still turn reports off for everyone). Any member of
// another type makes the whole record read as the defaults.
struct PrivacyPreferences {
    bool blockRemoteImages = false;
    bool blockTrackingPixels = true;
    bool confirmExternalLinks = true;
    bool shareUsageData = true;

    static PrivacyPreferences fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    PrivacyPreferences copyWith(std::optional<bool> blockRemoteImages = {},
                                std::optional<bool> blockTrackingPixels = {},
                                std::optional<bool> confirmExternalLinks = {},
                                std::optional<bool> shareUsageData = {}) const;
    bool operator==(const PrivacyPreferences &) const = default;
};
