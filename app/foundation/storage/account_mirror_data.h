#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// The content of the account mirror file: accounts without secrets, the device id and the active address.
struct AccountMirrorData {
    std::vector<nlohmann::ordered_json> accounts;
    std::optional<QString> deviceId;
    std::optional<QString> activeEmail;

    AccountMirrorData copyWith(std::optional<std::vector<nlohmann::ordered_json>> accounts = {},
                               std::optional<QString> deviceId = {},
                               std::optional<QString> activeEmail = {}) const;
    // {"version": 1, "accounts": [...], "device_id"?, "active_email"?}, every account without secrets.
    nlohmann::ordered_json toJson() const;
    bool isEmpty() const { return accounts.empty() && !deviceId && !activeEmail; }
    bool operator==(const AccountMirrorData &) const = default;
};
