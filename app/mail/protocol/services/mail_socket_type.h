#pragma once

#include <QString>

struct StoredAccount;

// How a mail connection is secured.
enum class MailSocketType { implicitTls, startTls, plain };

// The account's security text, lower-cased (not trimmed): "starttls" and "tls" mean STARTTLS, "plain" and
// "none" no encryption, anything else ("ssl", empty, unknown) implicit TLS.
MailSocketType mailSocketTypeFor(const QString &security);

// Where and as whom a mail connection logs in. Built for every operation from the stored account.
struct MailServerSettings {
    QString host;
    int port = 0;
    MailSocketType socketType = MailSocketType::implicitTls;
    QString userName;
    QString password;    // secret: never logged
    QString extraCaFile; // PEM file trusted beside the system store, may be empty
    int responseTimeoutSeconds = 20;

    bool operator==(const MailServerSettings &) const = default;

    // The account's IMAP server and mailbox credentials.
    static MailServerSettings imapOf(const StoredAccount &account, const QString &extraCaFile);
    // The account's SMTP server with the same credentials.
    static MailServerSettings smtpOf(const StoredAccount &account, const QString &extraCaFile);
};
