/*
 * Parses the provisioning API's sign-in answer into a LoginResult and turns that into a
 * StoredAccount. fromResponse requires the nested data, server and imap objects and throws a
 * LoginFormatError naming the first one missing. Every other value is read leniently with a
 * default. toStoredAccount adds the typed password, the device's platform and name, and the login
 * time.
 */
#include "foundation/account/login_result.h"

#include "foundation/account/stored_account.h"
#include "foundation/platform_info.h"
#include "foundation/storage/json_text.h"

using Json = nlohmann::ordered_json;

namespace {

// A member that is present but not an object counts as missing, so a string "data" fails like an
// absent one.
const Json *objectMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return (it != object.end() && it->is_object()) ? &*it : nullptr;
}

QString text(const Json &object, const char *key, const QString &fallback = {})
{
    return JsonText::member(object, key).value_or(fallback);
}

// Missing text, or text that is not a decimal integer, gives the fallback port.
int port(const Json &object, const char *key, int fallback)
{
    const auto value = JsonText::member(object, key);
    return value ? JsonText::decimalInt(*value).value_or(fallback) : fallback;
}

} // namespace

namespace {

// The text for what(), meant for the log.
const char *missingPartName(LoginFormatError::MissingPart part)
{
    switch (part) {
    case LoginFormatError::MissingPart::data:
        return "the sign-in answer has no \"data\"";
    case LoginFormatError::MissingPart::server:
        return "the sign-in answer has no \"server\"";
    case LoginFormatError::MissingPart::imap:
        return "the sign-in answer has no \"imap\" settings";
    }
    // Reached only for a value outside the enum.
    return "the sign-in answer is incomplete";
}

} // namespace

LoginFormatError::LoginFormatError(MissingPart part) : std::runtime_error(missingPartName(part)), m_part(part)
{}

LoginResult LoginResult::fromResponse(const Json &body)
{
    const Json *data = objectMember(body, "data");
    if (!data)
        throw LoginFormatError(LoginFormatError::MissingPart::data);
    const Json *server = objectMember(*data, "server");
    if (!server)
        throw LoginFormatError(LoginFormatError::MissingPart::server);
    const Json *imap = objectMember(*server, "imap");
    if (!imap)
        throw LoginFormatError(LoginFormatError::MissingPart::imap);
    const Json *smtpMember = objectMember(*server, "smtp");
    // smtp is optional: an empty object stands in so every SMTP value falls back to its default.
    const Json smtp = smtpMember ? *smtpMember : Json::object();

    LoginResult r;
    r.accessToken = text(*data, "access_token");
    r.email = text(*data, "email");
    r.expiresAt = text(*data, "expires_at");
    r.serverName = text(*server, "name");
    r.serverType = text(*server, "type");
    r.imapHost = text(*imap, "host");
    r.imapPort = port(*imap, "port", 993);
    // Lower-cased, so a value such as SSL is kept as ssl.
    r.imapSecurity = text(*imap, "security", QStringLiteral("ssl")).toLower();
    const QString smtpHost = text(smtp, "host");
    // A blank or whitespace-only SMTP host reuses the IMAP host; a non-blank one is kept as given.
    r.smtpHost = smtpHost.trimmed().isEmpty() ? r.imapHost : smtpHost;
    r.smtpPort = port(smtp, "port", 465);
    r.smtpSecurity = text(smtp, "security", QStringLiteral("ssl")).toLower();
    return r;
}

StoredAccount LoginResult::toStoredAccount(const QString &password, const QString &lastLoginAt) const
{
    StoredAccount a;
    a.email = email;
    a.accessToken = accessToken;
    a.expiresAt = expiresAt;
    a.serverName = serverName;
    a.serverType = serverType;
    a.imapHost = imapHost;
    a.imapPort = imapPort;
    a.imapSecurity = imapSecurity;
    a.mailPassword = password;
    a.smtpHost = smtpHost;
    a.smtpPort = smtpPort;
    a.smtpSecurity = smtpSecurity;
    a.platform = PlatformInfo::platform();
    a.deviceName = PlatformInfo::deviceName();
    a.lastLoginAt = lastLoginAt;
    return a;
}
