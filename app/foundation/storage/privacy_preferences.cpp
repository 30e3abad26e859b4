/*
 * Reads and writes the privacy switches as JSON booleans. A missing or null member takes that
 * member's own default, taken from a default-built instance. Any member of another type throws
 * inside strictBool and resets the whole record to defaults. copyWith returns a copy with only the
 * given switches replaced.
 */
#include "foundation/storage/privacy_preferences.h"

#include "foundation/storage/json_text.h"

#include <stdexcept>

PrivacyPreferences PrivacyPreferences::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object()) {
        return {};
    }
    try {
        // d supplies the per-member defaults from the member initializers, so they are written
        // down once. For example, a missing "block_remote_images" reads as false, while a missing
        // "block_tracking_pixels" reads as true.
        const PrivacyPreferences d;
        PrivacyPreferences p;
        p.blockRemoteImages = JsonText::strictBool(json, "block_remote_images").value_or(d.blockRemoteImages);
        p.blockTrackingPixels =
            JsonText::strictBool(json, "block_tracking_pixels").value_or(d.blockTrackingPixels);
        p.confirmExternalLinks =
            JsonText::strictBool(json, "confirm_external_links").value_or(d.confirmExternalLinks);
        p.shareUsageData = JsonText::strictBool(json, "share_usage_data").value_or(d.shareUsageData);
        return p;
    } catch (const std::invalid_argument &) {
        return {};
    }
}

nlohmann::ordered_json PrivacyPreferences::toJson() const
{
    return {{"block_remote_images", blockRemoteImages},
            {"block_tracking_pixels", blockTrackingPixels},
            {"confirm_external_links", confirmExternalLinks},
            {"share_usage_data", shareUsageData}};
}

PrivacyPreferences PrivacyPreferences::copyWith(std::optional<bool> blockRemoteImages_,
                                                std::optional<bool> blockTrackingPixels_,
                                                std::optional<bool> confirmExternalLinks_,
                                                std::optional<bool> shareUsageData_) const
{
    // The positional braces must follow the member declaration order in the struct.
    return {blockRemoteImages_.value_or(blockRemoteImages),
            blockTrackingPixels_.value_or(blockTrackingPixels),
            confirmExternalLinks_.value_or(confirmExternalLinks), shareUsageData_.value_or(shareUsageData)};
}
