/*
 * Reads and writes one stored account as a flat JSON object and tells whether it holds enough to
 * reach the mailbox. Reading is lenient: each present value is taken as its text with a fallback,
 * ports fall back when not decimal, and a blank SMTP host takes the IMAP host.
 */
#include "foundation/account/stored_account.h"

#include "foundation/storage/json_text.h"

#include <stdexcept>

namespace {
// The value's text must parse as a decimal integer, else the fallback port is used.
int port(const nlohmann::ordered_json &json, const char *key, int fallback)
{
    const auto text = JsonText::member(json, key);
    return text ? JsonText::decimalInt(*text).value_or(fallback) : fallback;
}
} // namespace

StoredAccount StoredAccount::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object()) {
        throw std::invalid_argument("account is not an object");
    }
    const auto text = [&json](const char *key, const QString &fallback = QString()) {
        return JsonText::member(json, key).value_or(fallback);
    };
    StoredAccount a;
    a.email = text("email");
    a.accessToken = text("access_token");
    a.expiresAt = text("expires_at");
    a.serverName = text("server_name");
    a.serverType = text("server_type");
    a.imapHost = text("imap_host");
    a.imapPort = port(json, "imap_port", 993);
    // Security values are lower-cased on read, so stored mixed-case values come back normalised.
    a.imapSecurity = text("imap_security", QStringLiteral("ssl")).toLower();
    a.mailPassword = text("mail_password");
    a.smtpHost = text("smtp_host");
    // A blank or whitespace-only SMTP host falls back to the IMAP host.
    if (a.smtpHost.trimmed().isEmpty()) {
        a.smtpHost = a.imapHost;
    }
    a.smtpPort = port(json, "smtp_port", 465);
    a.smtpSecurity = text("smtp_security", QStringLiteral("ssl")).toLower();
    a.platform = text("platform", QStringLiteral("unknown"));
    a.deviceName = text("device_name");
    a.lastLoginAt = text("last_login_at");
    return a;
}

// Keys are written in member order, which the ordered JSON keeps; ports become JSON numbers and
// every other value a UTF-8 string.
nlohmann::ordered_json StoredAccount::toJson() const
{
    using JsonText::toUtf8;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["email"] = toUtf8(email);
    json["access_token"] = toUtf8(accessToken);
    json["expires_at"] = toUtf8(expiresAt);
    json["server_name"] = toUtf8(serverName);
    json["server_type"] = toUtf8(serverType);
    json["imap_host"] = toUtf8(imapHost);
    json["imap_port"] = imapPort;
    json["imap_security"] = toUtf8(imapSecurity);
    json["mail_password"] = toUtf8(mailPassword);
    json["smtp_host"] = toUtf8(smtpHost);
    json["smtp_port"] = smtpPort;
    json["smtp_security"] = toUtf8(smtpSecurity);
    json["platform"] = toUtf8(platform);
    json["device_name"] = toUtf8(deviceName);
    json["last_login_at"] = toUtf8(lastLoginAt);
    return json;
}

bool StoredAccount::hasMailboxCredentials() const
{
    // Token and expiry are not required, only address, password, IMAP host and a positive IMAP
    // port; a stored port of 0 fails the check.
    return !email.isEmpty() && !mailPassword.isEmpty() && !imapHost.isEmpty() && imapPort > 0;
}

QString StoredAccount::identity() const
{
    return identityOf(email);
}
