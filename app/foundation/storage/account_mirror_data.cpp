/*
 * Builds modified copies of the mirror contents and turns them into the JSON object stored in the
 * mirror file. Every account is passed through AccountMirror::stripSecrets on the way out.
 */
#include "foundation/storage/account_mirror_data.h"

#include "foundation/storage/account_mirror.h"
#include "foundation/storage/json_text.h"

AccountMirrorData AccountMirrorData::copyWith(std::optional<std::vector<nlohmann::ordered_json>> accounts_,
                                              std::optional<QString> deviceId_,
                                              std::optional<QString> activeEmail_) const
{
    AccountMirrorData next = *this;
    // An empty optional keeps the current value, so copyWith can replace deviceId or activeEmail
    // but cannot reset them to none.
    if (accounts_) {
        next.accounts = std::move(*accounts_);
    }
    if (deviceId_) {
        next.deviceId = deviceId_;
    }
    if (activeEmail_) {
        next.activeEmail = activeEmail_;
    }
    return next;
}

nlohmann::ordered_json AccountMirrorData::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // The version is always 1. "device_id" and "active_email" are left out entirely when they are
    // unset.
    json["version"] = 1;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &account : accounts) {
        list.push_back(AccountMirror::stripSecrets(account));
    }
    json["accounts"] = std::move(list);
    if (deviceId) {
        json["device_id"] = JsonText::toUtf8(*deviceId);
    }
    if (activeEmail) {
        json["active_email"] = JsonText::toUtf8(*activeEmail);
    }
    return json;
}
