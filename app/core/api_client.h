#pragma once

#include "core/admin/app_settings_source.h"
#include "core/admin/remote_app_settings.h"
#include "core/admin/remote_config_cache.h"
#include "core/app_config.h"

#include <QCoroTask>

class SecureStore;

// The client of the provider's provisioning API.
class ApiClient : public AppSettingsSource {
public:
    ApiClient(AppConfig config, SecureStore &secureStore);

    const AppConfig &config() const override { return m_config; }
    QString baseUrl() const { return m_baseUrl; }

    // Never fails: the fetched settings, else the cached ones, else the built-in defaults.
    QCoro::Task<RemoteAppSettings> fetchAppSettings() override;

private:
    AppConfig m_config;
    QString m_baseUrl;
    RemoteConfigCache m_cache;
};
