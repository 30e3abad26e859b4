/*
 * Reads each setting from an environment variable, trimmed. It falls back to a built-in default
 * when the variable is unset or holds only whitespace.
 */
#include "foundation/app_config.h"

#include <QStandardPaths>

namespace {
QString env(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}
} // namespace

AppConfig AppConfig::fromEnvironment()
{
    AppConfig c;
    // Defaults apply to each variable separately, so setting one leaves the others at their
    // built-in values.
    c.apiBaseUrl = env("VONTARI_API_BASE_URL", QStringLiteral("https://api.vontari.com"));
    c.appKey = env("VONTARI_APP_KEY",
                   QStringLiteral("5d0f3c8e9a1b4c7d2e6f80a1b3c5d7e9f0a2b4c6d8e0f1a3b5c7d9e1f2a4b6c8"));
    c.installationIdPrefix = env("VONTARI_INSTALLATION_ID_PREFIX", QStringLiteral("vontari-ins"));
    c.aboutWebsiteUrl = env("VONTARI_ABOUT_WEBSITE_URL", QStringLiteral("https://vontari.com"));
    c.aboutContactUrl = env("VONTARI_ABOUT_CONTACT_URL", QStringLiteral("https://vontari.com/contact"));
    c.aboutTermsUrl = env("VONTARI_ABOUT_TERMS_URL", QStringLiteral("https://vontari.com/terms"));
    c.aboutPrivacyUrl = env("VONTARI_ABOUT_PRIVACY_URL", QStringLiteral("https://vontari.com/privacy"));
    // The data folder defaults to Qt's per-user writable application-data location.
    c.dataDir = env("VONTARI_DATA_DIR", QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    c.extraCaCerts = env("VONTARI_EXTRA_CA_CERTS", QString());
    return c;
}
