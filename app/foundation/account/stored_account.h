#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// One signed-in mail account with its credentials. Members in the order they are written.
struct StoredAccount {
    QString email;       // as entered; identity() is the comparable form
    QString accessToken; // provisioning API bearer token (secret)
    QString expiresAt;   // ISO-8601 expiry of that token, or ""
    QString serverName;
    QString serverType;
    QString imapHost;
    int imapPort = 993;
    QString imapSecurity = QStringLiteral("ssl");
    QString mailPassword; // the mailbox password (secret)
    QString smtpHost;
    int smtpPort = 465;
    QString smtpSecurity = QStringLiteral("ssl");
    QString platform = QStringLiteral("unknown");
    QString deviceName;
    QString lastLoginAt;

    // Lenient: every present value is read as its text. Throws std::invalid_argument when json is not
    // an object.
    static StoredAccount fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool hasMailboxCredentials() const;
    // The address trimmed and lower-cased: how accounts are compared everywhere.
    QString identity() const;
    static QString identityOf(const QString &email) { return email.trimmed().toLower(); }

    bool operator==(const StoredAccount &) const = default;
};
