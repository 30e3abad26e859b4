#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct AppConfig;

// The provisioning settings record: branding, maintenance, forced update and sign-in texts.
// Immutable; JSON keys and their order are those of the provider's settings form.
struct RemoteAppSettings {
    using Json = nlohmann::ordered_json;

    QString platform;
    QString appTitle = QStringLiteral("Vontari Mail");
    QString appVersion;
    QString minimumVersion;
    QString logoLightUrl;
    QString logoDarkUrl;
    QString faviconUrl;
    QString splashUrl;
    QString supportUrl;
    QString privacyUrl;
    QString termsUrl;
    QString websiteUrl;
    QString downloadUrl;
    QString webPushPublicKey;
    QString websiteLabel = QStringLiteral("Vontari");
    QString copyrightName = QStringLiteral("Vontari");
    QString loginHeadlineEn;
    QString loginTaglineEn;
    QString loginHeadlineSq;
    QString loginTaglineSq;
    QString contactUrl;
    bool maintenanceMode = false;
    bool forceUpdate = false;
    bool analyticsEnabled = true;
    bool otpLoginEnabled = false;
    Json featureFlags = Json::object();
    QString primaryColor = QStringLiteral("#0B45B5");
    QString secondaryColor = QStringLiteral("#2563EB");
    QString loginWelcomeTitleEn = QStringLiteral("Welcome");
    QString loginWelcomeTitleSq = QStringLiteral("Mirë se erdhe");
    QString loginWelcomeSubtitleEn =
        QStringLiteral("Enter only your email and password. The server is detected automatically.");
    QString loginWelcomeSubtitleSq =
        QStringLiteral("Vendos vetëm emailin dhe password-in. Serveri identifikohet automatikisht.");
    QString configVersion;
    QString brandingVersion;
    QString releaseNotes;
    QString maintenanceMessage;
    QString newsTitle;
    QString newsBody;
    QString helpCenterUrl;
    int defaultSyncMinutes = 5;
    int attachmentSizeLimitMb = 25;
    int requestTimeoutSeconds = 20;
    int retryCount = 3;
    QString defaultLanguage = QStringLiteral("auto");
    QString defaultTheme = QStringLiteral("system");
    std::optional<QDateTime> fetchedAt; // none only for the built-in defaults
    bool loadedFromCache = false;       // not part of the JSON form

    // Used before the first fetch and when neither the network nor the cache answers.
    static RemoteAppSettings builtInDefaults();

    // Reads a JSON object leniently: missing or mistyped members take their defaults. A non-object reads as
    // all defaults.
    static RemoteAppSettings fromJson(const Json &json, bool loadedFromCache = false);
    Json toJson() const;

    // Same settings apart from the fetch time.
    bool sameAs(const RemoteAppSettings &other) const;

    QString aboutWebsiteUrl(const AppConfig &config) const;
    QString aboutContactUrl(const AppConfig &config) const;
    QString aboutTermsUrl(const AppConfig &config) const;
    QString aboutPrivacyUrl(const AppConfig &config) const;
};
