#pragma once

#include <QString>

// Settings of the program. There is no configuration file: environment variables override the
// built-in defaults (see README). Read once at start and passed to whoever needs them.
struct AppConfig {
    QString apiBaseUrl;           // VONTARI_API_BASE_URL
    QString appKey;               // VONTARI_APP_KEY, 64 lowercase hexadecimal characters
    QString installationIdPrefix; // VONTARI_INSTALLATION_ID_PREFIX, 11 characters
    QString aboutWebsiteUrl;      // VONTARI_ABOUT_WEBSITE_URL
    QString aboutContactUrl;      // VONTARI_ABOUT_CONTACT_URL
    QString aboutTermsUrl;        // VONTARI_ABOUT_TERMS_URL
    QString aboutPrivacyUrl;      // VONTARI_ABOUT_PRIVACY_URL
    QString dataDir;              // VONTARI_DATA_DIR, else the per-user application-support folder
    QString extraCaCerts;         // VONTARI_EXTRA_CA_CERTS: a PEM file trusted in addition to the system

    static AppConfig fromEnvironment();
};
