#pragma once

#include "foundation/storage/swipe_action.h"

#include <nlohmann/json.hpp>

#include <optional>

// The four swipe slots of a message row.
struct SwipePreferences {
    SwipeAction rightShort = SwipeAction::toggleRead;
    SwipeAction rightLong = SwipeAction::flag;
    SwipeAction leftShort = SwipeAction::archive;
    SwipeAction leftLong = SwipeAction::delete_;

    // Lenient: unknown names give the slot's default, "markRead"/"markUnread" read as toggleRead,
    // the older "right_action"/"left_action" stand in for missing short slots.
    static SwipePreferences fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    SwipePreferences copyWith(std::optional<SwipeAction> rightShort = {},
                              std::optional<SwipeAction> rightLong = {},
                              std::optional<SwipeAction> leftShort = {},
                              std::optional<SwipeAction> leftLong = {}) const;
    bool operator==(const SwipePreferences &) const = default;
};
