/*
 * Reads and writes the four desktop notification switches as JSON booleans. Reading is
 * all-or-nothing: every member goes through strictBool, and the first mistyped member makes the
 * whole record fall back to the defaults. copyWith makes a changed copy without touching the
 * original.
 */
#include "foundation/storage/notification_preferences.h"

#include "foundation/storage/json_text.h"

#include <stdexcept>

NotificationPreferences NotificationPreferences::fromJson(const nlohmann::ordered_json &json)
{
    // Arrays, strings and null give the defaults without any member lookup.
    if (!json.is_object()) {
        return {};
    }
    try {
        NotificationPreferences p;
        p.enabled = JsonText::strictBool(json, "enabled").value_or(true);
        p.sound = JsonText::strictBool(json, "sound").value_or(true);
        p.preview = JsonText::strictBool(json, "preview").value_or(true);
        p.badge = JsonText::strictBool(json, "badge").value_or(true);
        return p;
    } catch (const std::invalid_argument &) {
        return {};
    }
}

nlohmann::ordered_json NotificationPreferences::toJson() const
{
    return {{"enabled", enabled}, {"sound", sound}, {"preview", preview}, {"badge", badge}};
}

NotificationPreferences NotificationPreferences::copyWith(std::optional<bool> enabled_,
                                                          std::optional<bool> sound_,
                                                          std::optional<bool> preview_,
                                                          std::optional<bool> badge_) const
{
    // Each unset argument keeps the current value. The braces fill members in declaration order,
    // so a new or reordered member must be matched here.
    return {enabled_.value_or(enabled), sound_.value_or(sound), preview_.value_or(preview),
            badge_.value_or(badge)};
}
