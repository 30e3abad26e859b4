#pragma once

#include "foundation/admin/remote_app_settings.h"
#include "foundation/app_config.h"

#include <QCoroTask>

#include <optional>

// Where the root screen gets its remote settings from (the provisioning API client in the program).
class AppSettingsSource {
public:
    virtual ~AppSettingsSource() = default;
    // Never fails: fetched, else cached, else built-in settings.
    virtual QCoro::Task<RemoteAppSettings> fetchAppSettings() = 0;
    // The settings last fetched, as kept on this device (marked as from the cache), without asking the
    // network; none when nothing usable is kept.
    virtual QCoro::Task<std::optional<RemoteAppSettings>> cachedAppSettings() = 0;
    virtual const AppConfig &config() const = 0;
};
