#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

struct StoredAccount;

// A sign-in answer that lacks a part the program cannot do without; the message is shown as it is.
class LoginFormatError : public std::runtime_error {
public:
    explicit LoginFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The provisioning API's answer to a sign-in: the API token and the mailbox's server settings.
struct LoginResult {
    QString accessToken;
    QString email;
    QString expiresAt;
    QString serverName;
    QString serverType;
    QString imapHost;
    int imapPort = 993;
    QString imapSecurity = QStringLiteral("ssl");
    QString smtpHost;
    int smtpPort = 465;
    QString smtpSecurity = QStringLiteral("ssl");

    // Reads a successful response body; throws LoginFormatError when "data", "server" or "imap" is missing.
    static LoginResult fromResponse(const nlohmann::ordered_json &body);

    // The account to store: this result, the typed password and the device's constants.
    StoredAccount toStoredAccount(const QString &password, const QString &lastLoginAt) const;

    bool operator==(const LoginResult &) const = default;
};
