/*
 * Builds the remote app settings from a JSON object, writes them back to JSON, compares two of
 * them and chooses the About links. fromJson does not reject a bad shape: a non-object becomes an
 * empty object. Each field falls back to a default-constructed RemoteAppSettings through helpers
 * that decide what counts as present, blank, true or false. toJson writes every field, and the
 * welcome texts appear both inside login_texts and under the top-level keys. sameAs compares the
 * two JSON forms with fetched_at blanked.
 */
#include "foundation/admin/remote_app_settings.h"

#include "foundation/app_config.h"
#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"

using Json = RemoteAppSettings::Json;

namespace {

// A present value of any JSON type as its text; none for missing or null.
std::optional<QString> textOf(const Json &object, const char *key)
{
    return JsonText::member(object, key);
}

// A present but blank value gives an empty string, not the fallback; only a missing or null key
// gives the fallback.
QString trimmed(const Json &object, const char *key, const QString &fallback)
{
    const auto text = textOf(object, key);
    return text ? text->trimmed() : fallback;
}

// Trimmed, and an empty value also gives the default.
QString trimmedNonEmpty(const Json &object, const char *key, const QString &fallback)
{
    // A value of only spaces also falls back; for example, app_title "  " gives the default title.
    const QString value = trimmed(object, key, fallback);
    return value.isEmpty() ? fallback : value;
}

// A numeric comparison, so both 1 and 1.0 match.
bool isNumber(const Json &value, double number)
{
    return value.is_number() && value.get<double>() == number;
}

// Only true, 1 or 1.0 give true; a string "true", any other number, null or a missing key give
// false.
bool trueOnlyFor(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && ((it->is_boolean() && it->get<bool>()) || isNumber(*it, 1));
}

// The mirror rule: only false, 0 or 0.0 give false; a missing key, null, strings and other numbers
// leave the flag on.
bool falseOnlyFor(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return !(it != object.end() && ((it->is_boolean() && !it->get<bool>()) || isNumber(*it, 0)));
}

// A base-10 parse of the value's text; text such as "5.5" or "ten" gives the fallback.
int integer(const Json &object, const char *key, int fallback)
{
    const auto text = textOf(object, key);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : fallback;
}

// Reads login_texts, then the language, then the member. Anything missing, not an object or not a
// string gives an empty string, and nothing is trimmed.
QString loginMember(const Json &object, const char *language, const char *member)
{
    const auto texts = object.find("login_texts");
    if (texts == object.end() || !texts->is_object())
        return {};
    const auto lang = texts->find(language);
    if (lang == texts->end() || !lang->is_object())
        return {};
    const auto value = lang->find(member);
    if (value == lang->end() || !value->is_string())
        return {};
    return QString::fromStdString(value->get<std::string>());
}

// The non-empty "login_texts" member, else the top-level key when present (even empty), else the built-in
// text.
QString welcomeText(const Json &object, const char *language, const char *member, const char *topLevelKey,
                    const QString &builtIn)
{
    // An empty login_texts entry does not win. For example, welcome "" with login_title_en "Hi"
    // gives "Hi", and with neither present the built-in text is used.
    const QString fromTexts = loginMember(object, language, member);
    if (!fromTexts.isEmpty())
        return fromTexts;
    return textOf(object, topLevelKey).value_or(builtIn);
}

// toStdString gives the UTF-8 bytes of the text.
Json str(const QString &text)
{
    return text.toStdString();
}

} // namespace

// Only the app version differs from a default-constructed value.
RemoteAppSettings RemoteAppSettings::builtInDefaults()
{
    RemoteAppSettings s;
    s.appVersion = QStringLiteral("0.26.1");
    return s;
}

RemoteAppSettings RemoteAppSettings::fromJson(const Json &input, bool loadedFromCache)
{
    // Copied so a non-object input reads as an empty object, leaving every field at its fallback.
    const Json object = input.is_object() ? input : Json::object();
    // d supplies the fallbacks; the URL fields fall back to an empty string instead.
    const RemoteAppSettings d;
    RemoteAppSettings s;
    s.platform = trimmed(object, "platform", d.platform);
    s.appTitle = trimmedNonEmpty(object, "app_title", d.appTitle);
    // trimmed, not trimmedNonEmpty: a present empty app_version stays empty rather than taking the
    // default.
    s.appVersion = trimmed(object, "app_version", d.appVersion);
    s.minimumVersion = trimmed(object, "minimum_version", d.minimumVersion);
    s.logoLightUrl = trimmed(object, "logo_light_url", {});
    s.logoDarkUrl = trimmed(object, "logo_dark_url", {});
    s.faviconUrl = trimmed(object, "favicon_url", {});
    s.splashUrl = trimmed(object, "splash_url", {});
    s.supportUrl = trimmed(object, "support_url", {});
    s.privacyUrl = trimmed(object, "privacy_url", {});
    s.termsUrl = trimmed(object, "terms_url", {});
    s.websiteUrl = trimmed(object, "website_url", {});
    s.downloadUrl = trimmed(object, "download_url", {});
    s.webPushPublicKey = trimmed(object, "web_push_public_key", {});
    s.websiteLabel = trimmedNonEmpty(object, "website_label", d.websiteLabel);
    s.copyrightName = trimmedNonEmpty(object, "copyright_name", d.copyrightName);
    s.loginHeadlineEn = loginMember(object, "en", "headline");
    s.loginTaglineEn = loginMember(object, "en", "tagline");
    s.loginHeadlineSq = loginMember(object, "sq", "headline");
    s.loginTaglineSq = loginMember(object, "sq", "tagline");
    s.contactUrl = trimmed(object, "contact_url", {});
    s.maintenanceMode = trueOnlyFor(object, "maintenance_mode");
    s.forceUpdate = trueOnlyFor(object, "force_update");
    // Analytics stays on unless explicitly disabled, while maintenance, forced update and
    // one-time-code login stay off unless explicitly enabled.
    s.analyticsEnabled = falseOnlyFor(object, "analytics_enabled");
    s.otpLoginEnabled = trueOnlyFor(object, "otp_login_enabled");
    const auto flags = object.find("feature_flags");
    // A missing or non-object feature_flags becomes an empty object.
    s.featureFlags = (flags != object.end() && flags->is_object()) ? *flags : Json::object();
    s.primaryColor = trimmed(object, "primary_color", d.primaryColor);
    s.secondaryColor = trimmed(object, "secondary_color", d.secondaryColor);
    s.loginWelcomeTitleEn = welcomeText(object, "en", "welcome", "login_title_en", d.loginWelcomeTitleEn);
    s.loginWelcomeTitleSq = welcomeText(object, "sq", "welcome", "login_title_sq", d.loginWelcomeTitleSq);
    s.loginWelcomeSubtitleEn =
        welcomeText(object, "en", "subtitle", "login_subtitle_en", d.loginWelcomeSubtitleEn);
    s.loginWelcomeSubtitleSq =
        welcomeText(object, "sq", "subtitle", "login_subtitle_sq", d.loginWelcomeSubtitleSq);
    s.configVersion = trimmed(object, "config_version", {});
    s.brandingVersion = trimmed(object, "branding_version", {});
    s.releaseNotes = trimmed(object, "release_notes", {});
    s.maintenanceMessage = trimmed(object, "maintenance_message", {});
    s.newsTitle = trimmed(object, "news_title", {});
    s.newsBody = trimmed(object, "news_body", {});
    s.helpCenterUrl = trimmed(object, "help_center_url", {});
    s.defaultSyncMinutes = integer(object, "default_sync_minutes", d.defaultSyncMinutes);
    s.attachmentSizeLimitMb = integer(object, "attachment_size_limit_mb", d.attachmentSizeLimitMb);
    s.requestTimeoutSeconds = integer(object, "request_timeout_seconds", d.requestTimeoutSeconds);
    s.retryCount = integer(object, "retry_count", d.retryCount);
    s.defaultLanguage = trimmed(object, "default_language", d.defaultLanguage);
    s.defaultTheme = trimmed(object, "default_theme", d.defaultTheme);
    const auto fetched = textOf(object, "fetched_at");
    const auto parsed = fetched ? IsoDateTime::parse(*fetched) : std::nullopt;
    // A missing or unparseable fetched_at gives the current time, so every read sets it.
    s.fetchedAt = parsed ? parsed->toUTC() : QDateTime::currentDateTimeUtc();
    s.loadedFromCache = loadedFromCache;
    return s;
}

Json RemoteAppSettings::toJson() const
{
    Json j = Json::object();
    j["platform"] = str(platform);
    j["app_title"] = str(appTitle);
    j["app_version"] = str(appVersion);
    j["minimum_version"] = str(minimumVersion);
    j["logo_light_url"] = str(logoLightUrl);
    j["logo_dark_url"] = str(logoDarkUrl);
    j["favicon_url"] = str(faviconUrl);
    j["splash_url"] = str(splashUrl);
    j["support_url"] = str(supportUrl);
    j["privacy_url"] = str(privacyUrl);
    j["terms_url"] = str(termsUrl);
    j["website_url"] = str(websiteUrl);
    j["download_url"] = str(downloadUrl);
    j["web_push_public_key"] = str(webPushPublicKey);
    j["website_label"] = str(websiteLabel);
    j["copyright_name"] = str(copyrightName);
    Json en = Json::object();
    en["headline"] = str(loginHeadlineEn);
    en["tagline"] = str(loginTaglineEn);
    en["welcome"] = str(loginWelcomeTitleEn);
    en["subtitle"] = str(loginWelcomeSubtitleEn);
    Json sq = Json::object();
    sq["headline"] = str(loginHeadlineSq);
    sq["tagline"] = str(loginTaglineSq);
    sq["welcome"] = str(loginWelcomeTitleSq);
    sq["subtitle"] = str(loginWelcomeSubtitleSq);
    Json texts = Json::object();
    texts["en"] = en;
    texts["sq"] = sq;
    j["login_texts"] = texts;
    j["contact_url"] = str(contactUrl);
    j["maintenance_mode"] = maintenanceMode;
    j["force_update"] = forceUpdate;
    j["analytics_enabled"] = analyticsEnabled;
    j["otp_login_enabled"] = otpLoginEnabled;
    j["feature_flags"] = featureFlags;
    j["primary_color"] = str(primaryColor);
    j["secondary_color"] = str(secondaryColor);
    // The welcome texts are also written under the top-level keys, which fromJson reads when the
    // login_texts entry is empty.
    j["login_title_en"] = str(loginWelcomeTitleEn);
    j["login_title_sq"] = str(loginWelcomeTitleSq);
    j["login_subtitle_en"] = str(loginWelcomeSubtitleEn);
    j["login_subtitle_sq"] = str(loginWelcomeSubtitleSq);
    j["config_version"] = str(configVersion);
    j["branding_version"] = str(brandingVersion);
    j["release_notes"] = str(releaseNotes);
    j["maintenance_message"] = str(maintenanceMessage);
    j["news_title"] = str(newsTitle);
    j["news_body"] = str(newsBody);
    j["help_center_url"] = str(helpCenterUrl);
    j["default_sync_minutes"] = defaultSyncMinutes;
    j["attachment_size_limit_mb"] = attachmentSizeLimitMb;
    j["request_timeout_seconds"] = requestTimeoutSeconds;
    j["retry_count"] = retryCount;
    j["default_language"] = str(defaultLanguage);
    j["default_theme"] = str(defaultTheme);
    // An unset fetchedAt is written as the current time.
    j["fetched_at"] = str(IsoDateTime::format(fetchedAt.value_or(QDateTime::currentDateTimeUtc()).toUTC()));
    return j;
}

bool RemoteAppSettings::sameAs(const RemoteAppSettings &other) const
{
    // Compared through their JSON text with fetched_at blanked, so settings fetched at different
    // times but otherwise equal count as the same; feature_flags are compared in full.
    Json a = toJson();
    Json b = other.toJson();
    a["fetched_at"] = "";
    b["fetched_at"] = "";
    return a.dump() == b.dump();
}

QString RemoteAppSettings::aboutWebsiteUrl(const AppConfig &config) const
{
    // Each About link uses the remote URL when it is not empty, otherwise the app config's value.
    return websiteUrl.isEmpty() ? config.aboutWebsiteUrl : websiteUrl;
}

QString RemoteAppSettings::aboutContactUrl(const AppConfig &config) const
{
    // The contact link prefers contact_url, then support_url, then the app config.
    if (!contactUrl.isEmpty())
        return contactUrl;
    return supportUrl.isEmpty() ? config.aboutContactUrl : supportUrl;
}

QString RemoteAppSettings::aboutTermsUrl(const AppConfig &config) const
{
    return termsUrl.isEmpty() ? config.aboutTermsUrl : termsUrl;
}

QString RemoteAppSettings::aboutPrivacyUrl(const AppConfig &config) const
{
    return privacyUrl.isEmpty() ? config.aboutPrivacyUrl : privacyUrl;
}
