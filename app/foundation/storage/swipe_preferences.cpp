/*
 * Reads and writes the four swipe slots of a message row as action names. Each slot is read by the
 * same helper, which falls back to that slot's own default, taken from a default-built instance.
 * Older records that used a single key per side are accepted for the short slots. Writing always
 * uses the four current keys, so a read-then-save moves an old record to the new layout.
 */
#include "foundation/storage/swipe_preferences.h"

#include "foundation/storage/json_text.h"

namespace {
// Examples: {"right_action":"archive"} with no "right_short" gives archive, and
// {"right_short":"markRead"} gives toggleRead. {"right_short":"bogus","right_action":"archive"}
// gives the fallback, because the older key is only consulted when the new one is missing.
SwipeAction slot(const nlohmann::ordered_json &json, const char *key, const char *legacyKey,
                 SwipeAction fallback)
{
    std::optional<QString> name = JsonText::member(json, key);
    // A null value counts as missing here too, since member returns none for null.
    if (!name && legacyKey) {
        name = JsonText::member(json, legacyKey);
    }
    if (!name) {
        return fallback;
    }
    const auto action = swipeActionFromName(*name);
    if (!action) {
        return fallback;
    }
    // markRead and markUnread collapse into toggleRead, so saved JSON cannot pin a slot to either
    // one. The next save writes "toggleRead".
    if (*action == SwipeAction::markRead || *action == SwipeAction::markUnread) {
        return SwipeAction::toggleRead;
    }
    return *action;
}
} // namespace

// Non-object input gives all defaults, because member finds nothing in it.
SwipePreferences SwipePreferences::fromJson(const nlohmann::ordered_json &json)
{
    const SwipePreferences d;
    SwipePreferences p;
    p.rightShort = slot(json, "right_short", "right_action", d.rightShort);
    p.rightLong = slot(json, "right_long", nullptr, d.rightLong);
    p.leftShort = slot(json, "left_short", "left_action", d.leftShort);
    p.leftLong = slot(json, "left_long", nullptr, d.leftLong);
    return p;
}

nlohmann::ordered_json SwipePreferences::toJson() const
{
    // Starting from an empty object and assigning in order fixes the key order in the ordered_json
    // output. The older keys are never written back.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["right_short"] = JsonText::toUtf8(swipeActionName(rightShort));
    json["right_long"] = JsonText::toUtf8(swipeActionName(rightLong));
    json["left_short"] = JsonText::toUtf8(swipeActionName(leftShort));
    json["left_long"] = JsonText::toUtf8(swipeActionName(leftLong));
    return json;
}

SwipePreferences SwipePreferences::copyWith(std::optional<SwipeAction> rightShort_,
                                            std::optional<SwipeAction> rightLong_,
                                            std::optional<SwipeAction> leftShort_,
                                            std::optional<SwipeAction> leftLong_) const
{
    // Every member is overwritten below; copying first only matters if new members are added.
    SwipePreferences p = *this;
    p.rightShort = rightShort_.value_or(rightShort);
    p.rightLong = rightLong_.value_or(rightLong);
    p.leftShort = leftShort_.value_or(leftShort);
    p.leftLong = leftLong_.value_or(leftLong);
    return p;
}
