/*
 * Builds each URL from the base URL and sends requests through the HTTP exchange, each with its
 * own time limit. Every answer is decoded into a JSON object by _decode before any member is read.
 * A settings fetch saves a good result to the secure-store cache and otherwise falls back to that
 * cache. Sign-in, sign-out and reports use the session store, which also supplies the device id.
 */
#include "foundation/api_client.h"

#include "foundation/account/stored_account.h"
#include "foundation/api_exception.h"
#include "foundation/api_network_error.h"
#include "foundation/app_version.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/platform_info.h"
#include "foundation/session_store.h"
#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"

#include <QCryptographicHash>

using Json = nlohmann::ordered_json;

namespace {
constexpr int kSettingsTimeoutMs = 12'000;
constexpr int kLoginTimeoutMs = 20'000;
constexpr int kLogoutTimeoutMs = 10'000;
constexpr int kReportTimeoutMs = 15'000;

QByteArray jsonBody(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}
Json str(const QString &text)
{
    return text.toStdString();
}
} // namespace

ApiClient::ApiClient(AppConfig config, SessionStore &sessionStore, SecureStore &secureStore)
    : m_config(std::move(config)), m_baseUrl(m_config.apiBaseUrl), m_sessionStore(sessionStore),
      m_cache(secureStore), m_http(m_network, m_config.extraCaCerts)
{
    // Only one trailing slash is removed, so a base ending in "/" plus a path starting with "/"
    // does not give "//".
    if (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QUrl ApiClient::endpoint(const QString &pathAndQuery) const
{
    return QUrl(m_baseUrl + pathAndQuery);
}

Json ApiClient::_decode(const HttpResponse &response)
{
    // Parsing runs without exceptions. A syntax error or a non-object body, such as an array or a
    // bare string, becomes invalidResponse carrying the HTTP status.
    Json json = Json::parse(response.body.constData(), response.body.constData() + response.body.size(),
                            nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw ApiException(ApiError{ApiError::Kind::invalidResponse, std::nullopt}, response.status);
    return json;
}

QString ApiClient::installationId(const QString &prefix, const QString &deviceId)
{
    // Hashes the UTF-8 bytes of prefix + deviceId, so the same prefix and device always give the
    // same 64-character id. The report carries only this hash, not the device id.
    return QString::fromLatin1(
        QCryptographicHash::hash((prefix + deviceId).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<RemoteAppSettings> ApiClient::fetchAppSettings()
{
    // Exceptions from the request, the decoding or the cache save are all caught and logged here.
    // So if the save fails, the freshly fetched settings are dropped and the cache is read
    // instead.
    try {
        const QUrl url = endpoint(QStringLiteral("/api/app/config.php?platform=") + PlatformInfo::platform());
        const HttpExchange::Headers headers{{QByteArrayLiteral("X-App-Key"), appKey()}};
        const HttpResponse response = co_await m_http.get(url, headers, kSettingsTimeoutMs);
        const Json body = _decode(response);
        const auto data = body.find("data");
        // Only a successful status with an object "data" member counts. Any other answer is logged
        // with its status and falls through to the cache.
        if (response.isSuccess() && data != body.end() && data->is_object()) {
            RemoteAppSettings settings = RemoteAppSettings::fromJson(*data);
            co_await m_cache.save(settings);
            co_return settings;
        }
        logLine("vontari.api", QStringLiteral("settings request answered %1").arg(response.status));
    } catch (const std::exception &error) {
        logLine("vontari.api", QStringLiteral("settings request failed: ") + QString::fromUtf8(error.what()));
    }
    if (std::optional<RemoteAppSettings> cached = co_await m_cache.read())
        co_return *cached;
    co_return RemoteAppSettings::builtInDefaults();
}

QCoro::Task<std::optional<RemoteAppSettings>> ApiClient::cachedAppSettings()
{
    // Hands back the cache's task directly rather than awaiting it, so this function is not itself
    // a coroutine.
    return m_cache.read();
}

QCoro::Task<LoginResult> ApiClient::login(QString email, QString password)
{
    const QString deviceId = co_await m_sessionStore.getOrCreateDeviceId();
    Json request = Json::object();
    // The address is trimmed and lowercased before it is sent, so stray spaces or capitals typed
    // by the user do not matter.
    request["email"] = str(email.trimmed().toLower());
    request["password"] = str(password);
    request["device_id"] = str(deviceId);
    request["device_name"] = str(PlatformInfo::deviceName());
    request["platform"] = str(PlatformInfo::platform());
    request["app_version"] = str(runningAppVersion());

    const QUrl url = endpoint(QStringLiteral("/api/login.php"));
    const HttpExchange::Headers headers{
        {QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("X-App-Key"), appKey()}};
    const HttpResponse response = co_await m_http.post(url, headers, jsonBody(request), kLoginTimeoutMs);
    const Json body = _decode(response);
    // A refusal keeps the server's "error" text, if any, for ApiErrorText to show. A refusal whose
    // body is not a JSON object has already thrown invalidResponse above.
    if (!response.isSuccess()) {
        const std::optional<QString> error = JsonText::member(body, "error");
        throw ApiException(ApiError{ApiError::Kind::signInRefused, error}, response.status);
    }
    const LoginResult result = LoginResult::fromResponse(body);
    // Saves the account with its password and the current UTC time in ISO form. It then reads the
    // accounts back to confirm one with the same identity exists.
    co_await m_sessionStore.saveAccount(
        result.toStoredAccount(password, IsoDateTime::format(QDateTime::currentDateTimeUtc())));

    const QString identity = StoredAccount::identityOf(result.email);
    const QList<StoredAccount> accounts = co_await m_sessionStore.readAccounts();
    for (const StoredAccount &account : accounts) {
        if (account.identity() == identity)
            co_return result;
    }
    // Status 0, because the server accepted the sign-in and only the local save went wrong.
    throw ApiException(ApiError{ApiError::Kind::accountNotSaved, std::nullopt}, 0);
}

QCoro::Task<void> ApiClient::logoutAccount(StoredAccount account)
{
    if (!account.accessToken.isEmpty()) {
        try {
            const QUrl url = endpoint(QStringLiteral("/api/logout.php"));
            const HttpExchange::Headers headers{
                {QByteArrayLiteral("authorization"),
                 QByteArrayLiteral("Bearer ") + account.accessToken.toUtf8()}};
            co_await m_http.post(url, headers, QByteArray(), kLogoutTimeoutMs);
        } catch (const std::exception &) {
            // The server session stays; the account is still removed here.
        }
    }
    // Runs whether the server call succeeded, failed or was skipped; errors from the session store
    // here do propagate.
    co_await m_sessionStore.removeAccount(account.email);
}

QCoro::Task<QString> ApiClient::reportProblem(QString deviceName, QString message)
{
    const QString deviceId = co_await m_sessionStore.getOrCreateDeviceId();
    Json request = Json::object();
    request["platform"] = str(PlatformInfo::platform());
    request["installation_id"] = str(installationId(m_config.installationIdPrefix, deviceId));
    request["app_version"] = str(runningAppVersion());
    request["severity"] = "warning";
    request["module"] = "user_report";
    request["error_type"] = "User report";
    request["message"] = str(message);
    request["screen"] = "about";
    request["device_name"] = str(deviceName);
    request["locale"] = str(AppText::current());

    const QUrl url = endpoint(QStringLiteral("/api/app/report-error.php"));
    const HttpExchange::Headers headers{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    const HttpResponse response = co_await m_http.post(url, headers, jsonBody(request), kReportTimeoutMs);
    const Json body = _decode(response);
    const auto ok = body.find("ok");
    // Needs both a success status and an "ok" member that is the boolean true. A missing or
    // non-boolean "ok" counts as not sent.
    if (response.isSuccess() && ok != body.end() && ok->is_boolean() && ok->get<bool>())
        co_return JsonText::member(body, "reference").value_or(QString());
    throw ApiException(ApiError{ApiError::Kind::reportNotSent, std::nullopt}, response.status);
}
