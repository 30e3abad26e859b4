/*
 * Converts sync settings to and from JSON and builds modified copies. fromJson reads each member
 * strictly and takes the struct's default for a missing or null member. It gives all defaults when
 * the input is not an object or when a member has the wrong type. toJson writes every field under
 * its own name.
 */
#include "mail/sync/preferences/sync_preferences.h"

#include "foundation/storage/json_text.h"

#include <limits>
#include <stdexcept>

namespace {

// object[key] as an integer: none when missing or null; std::invalid_argument for any other type,
// fractions and values outside int.
std::optional<int> strictInt(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    // Unsigned is checked first because the parser stores non-negative integers as unsigned, and
    // is_number_integer is also true for them; 3000000000 throws here.
    if (it->is_number_unsigned()) {
        if (it->get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
            throw std::invalid_argument(key);
        }
        return int(it->get<unsigned long long>());
    }
    if (it->is_number_integer()) {
        const auto value = it->get<long long>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            throw std::invalid_argument(key);
        }
        return int(value);
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // 5.0 is an integer written by a JSON encoder that does not keep the distinction.
        if (value == double(static_cast<long long>(value)) && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max()) {
            return int(value);
        }
    }
    // Strings, booleans, arrays, objects and fractions such as 5.5 all end here.
    throw std::invalid_argument(key);
}

} // namespace

SyncPreferences SyncPreferences::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object()) {
        return {};
    }
    try {
        // A default-constructed instance supplies each fallback, so the defaults are defined only
        // by the member initializers.
        const SyncPreferences d;
        SyncPreferences p;
        p.backgroundSync = JsonText::strictBool(json, "backgroundSync").value_or(d.backgroundSync);
        p.intervalMinutes = strictInt(json, "intervalMinutes").value_or(d.intervalMinutes);
        p.autoRetry = JsonText::strictBool(json, "autoRetry").value_or(d.autoRetry);
        p.quietHoursEnabled = JsonText::strictBool(json, "quietHoursEnabled").value_or(d.quietHoursEnabled);
        p.quietStartMinutes = strictInt(json, "quietStartMinutes").value_or(d.quietStartMinutes);
        p.quietEndMinutes = strictInt(json, "quietEndMinutes").value_or(d.quietEndMinutes);
        return p;
    } catch (const std::invalid_argument &) {
        return {};
    }
}

nlohmann::ordered_json SyncPreferences::toJson() const
{
    // ordered_json keeps insertion order, so the dumped keys follow the order of the lines below.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["backgroundSync"] = backgroundSync;
    json["intervalMinutes"] = intervalMinutes;
    json["autoRetry"] = autoRetry;
    json["quietHoursEnabled"] = quietHoursEnabled;
    json["quietStartMinutes"] = quietStartMinutes;
    json["quietEndMinutes"] = quietEndMinutes;
    return json;
}

SyncPreferences SyncPreferences::copyWith(std::optional<bool> backgroundSync_,
                                          std::optional<int> intervalMinutes_, std::optional<bool> autoRetry_,
                                          std::optional<bool> quietHoursEnabled_,
                                          std::optional<int> quietStartMinutes_,
                                          std::optional<int> quietEndMinutes_) const
{
    // Each empty optional keeps the current value, so copyWith() with no arguments returns an
    // equal copy.
    SyncPreferences p = *this;
    p.backgroundSync = backgroundSync_.value_or(backgroundSync);
    p.intervalMinutes = intervalMinutes_.value_or(intervalMinutes);
    p.autoRetry = autoRetry_.value_or(autoRetry);
    p.quietHoursEnabled = quietHoursEnabled_.value_or(quietHoursEnabled);
    p.quietStartMinutes = quietStartMinutes_.value_or(quietStartMinutes);
    p.quietEndMinutes = quietEndMinutes_.value_or(quietEndMinutes);
    return p;
}
