#pragma once

#include "foundation/account/login_result.h"
#include "foundation/admin/app_settings_source.h"
#include "foundation/admin/remote_app_settings.h"
#include "foundation/admin/remote_config_cache.h"
#include "foundation/app_config.h"
#include "foundation/http_exchange.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <nlohmann/json.hpp>

class SecureStore;
class SessionStore;
struct StoredAccount;

// The client of the provider's provisioning API: remote settings, sign-in, sign-out and problem reports.
// Errors are ApiException (an ApiError and the HTTP status; ApiErrorText has the words); requests that get no
// answer throw ApiNetworkError, sign-in answers without their parts throw LoginFormatError.
class ApiClient : public AppSettingsSource {
public:
    ApiClient(AppConfig config, SessionStore &sessionStore, SecureStore &secureStore);

    const AppConfig &config() const override { return m_config; }
    QString baseUrl() const { return m_baseUrl; }

    // Never fails: the fetched settings, else the cached ones, else the built-in defaults.
    QCoro::Task<RemoteAppSettings> fetchAppSettings() override;
    // The settings of the last successful fetch as kept in the secure store; none when missing or unreadable.
    QCoro::Task<std::optional<RemoteAppSettings>> cachedAppSettings() override;
    // Verifies the address and password, stores the account (making it active) and returns the answer.
    QCoro::Task<LoginResult> login(QString email, QString password);
    // Ends the account's API session when it has a token (every outcome ignored) and removes it locally.
    QCoro::Task<void> logoutAccount(StoredAccount account);
    // Sends the user's problem report; returns the provider's reference ("" when it gives none).
    QCoro::Task<QString> reportProblem(QString deviceName, QString message);

    // The body as a JSON object, else ApiException with the response's status.
    static nlohmann::ordered_json _decode(const HttpResponse &response);
    // Lowercase hexadecimal SHA-256 of the installation-id prefix followed by the device id.
    static QString installationId(const QString &prefix, const QString &deviceId);

private:
    QUrl endpoint(const QString &pathAndQuery) const;
    QByteArray appKey() const { return m_config.appKey.toUtf8(); }

    AppConfig m_config;
    QString m_baseUrl;
    SessionStore &m_sessionStore;
    RemoteConfigCache m_cache;
    QNetworkAccessManager m_network;
    HttpExchange m_http;
};
