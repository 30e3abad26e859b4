#include "core/api_client.h"

ApiClient::ApiClient(AppConfig config, SecureStore &secureStore)
    : m_config(std::move(config)), m_baseUrl(m_config.apiBaseUrl), m_cache(secureStore)
{
    if (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QCoro::Task<RemoteAppSettings> ApiClient::fetchAppSettings()
{
    // The network request arrives with the provisioning client; until then the built-in settings answer.
    co_return RemoteAppSettings::builtInDefaults();
}
