/*
 * Prefers the cached settings and returns them without waiting. Only when none are cached does it
 * wait for a fetch, which has its own fallbacks.
 */
#include "foundation/admin/startup_settings.h"

#include "foundation/admin/app_settings_source.h"

QCoro::Task<RemoteAppSettings> startupAppSettings(AppSettingsSource &source)
{
    std::optional<RemoteAppSettings> cached = co_await source.cachedAppSettings();
    if (cached) {
        RemoteAppSettings settings = *cached;
        co_return settings;
    }
    RemoteAppSettings fetched = co_await source.fetchAppSettings();
    co_return fetched;
}
