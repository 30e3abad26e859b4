#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

struct StoredAccount;

// A sign-in answer that lacks a part the program cannot do without: which part. The sign-in screens choose
// what they show for it (LoginFormRules::missingPartText); what() names it for the log.
class LoginFormatError : public std::runtime_error {
public:
    enum class MissingPart { data, server, imap };

    explicit LoginFormatError(MissingPart part);
    MissingPart part() const { return m_part; }

private:
    MissingPart m_part;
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
