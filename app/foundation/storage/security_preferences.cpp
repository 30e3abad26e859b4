/*
 * Reads and writes the app-lock settings. The four booleans are strict: a wrong type on any of
 * them throws inside strictBool, and the whole record reverts to defaults. The auto-lock minutes
 * are read by a separate helper that never throws, so a bad minutes value only affects itself.
 * copyWith builds a changed copy with the same positional layout as the struct.
 */
#include "foundation/storage/security_preferences.h"

#include "foundation/storage/json_text.h"

#include <stdexcept>

namespace {
// JSON integers are taken as they are, and strings are parsed as decimal: "10" gives 10, " 15 "
// gives 15, and "ten" gives 5. Booleans, floats such as 7.5, and null also give 5. There is no
// range check, so 0 or -3 are kept as read.
int lenientMinutes(const nlohmann::ordered_json &json)
{
    // find on a non-object finds nothing, but fromJson has already returned for non-objects before
    // this runs.
    const auto it = json.find("auto_lock_minutes");
    if (it == json.end()) {
        return 5;
    }
    if (it->is_number_integer()) {
        return it->get<int>();
    }
    if (it->is_string()) {
        return JsonText::decimalInt(JsonText::fromUtf8(it->get_ref<const std::string &>())).value_or(5);
    }
    return 5;
}
} // namespace

SecurityPreferences SecurityPreferences::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object()) {
        return {};
    }
    try {
        const SecurityPreferences d;
        SecurityPreferences p;
        p.pinEnabled = JsonText::strictBool(json, "pin_enabled").value_or(d.pinEnabled);
        p.lockOnStartup = JsonText::strictBool(json, "lock_on_startup").value_or(d.lockOnStartup);
        p.lockWhenBackgrounded =
            JsonText::strictBool(json, "lock_when_backgrounded").value_or(d.lockWhenBackgrounded);
        // Called inside the try for ordering only, since it cannot throw.
        p.autoLockMinutes = lenientMinutes(json);
        p.hideNotificationPreview =
            JsonText::strictBool(json, "hide_notification_preview").value_or(d.hideNotificationPreview);
        return p;
    } catch (const std::invalid_argument &) {
        return {};
    }
}

nlohmann::ordered_json SecurityPreferences::toJson() const
{
    return {{"pin_enabled", pinEnabled},
            {"lock_on_startup", lockOnStartup},
            {"lock_when_backgrounded", lockWhenBackgrounded},
            {"auto_lock_minutes", autoLockMinutes},
            {"hide_notification_preview", hideNotificationPreview}};
}

SecurityPreferences SecurityPreferences::copyWith(std::optional<bool> pinEnabled_,
                                                  std::optional<bool> lockOnStartup_,
                                                  std::optional<bool> lockWhenBackgrounded_,
                                                  std::optional<int> autoLockMinutes_,
                                                  std::optional<bool> hideNotificationPreview_) const
{
    // The braces fill members in declaration order: three bools, the int, then the last bool.
    return {pinEnabled_.value_or(pinEnabled), lockOnStartup_.value_or(lockOnStartup),
            lockWhenBackgrounded_.value_or(lockWhenBackgrounded), autoLockMinutes_.value_or(autoLockMinutes),
            hideNotificationPreview_.value_or(hideNotificationPreview)};
}
