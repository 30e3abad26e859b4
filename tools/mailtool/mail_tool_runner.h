#pragma once

#include "mail_tool_command.h"

#include "foundation/account/stored_account.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// Carries out one parsed call with the IMAP and SMTP services and answers the JSON to print. Service
// failures leave as ImapMailException / SmtpMailException, file problems as MailToolError.
class MailToolRunner {
public:
    // extraCaFile: the PEM file of VONTARI_EXTRA_CA_CERTS, may be empty.
    explicit MailToolRunner(QString extraCaFile) : m_extraCaFile(std::move(extraCaFile)) {}

    QCoro::Task<nlohmann::ordered_json> run(MailToolCommand command, StoredAccount account);

    // ACCOUNT.json read as a stored account. Throws MailToolError (failure) when unreadable.
    static StoredAccount readAccount(const QString &path);

private:
    QCoro::Task<nlohmann::ordered_json> _runImap(MailToolCommand command, StoredAccount account);
    QCoro::Task<nlohmann::ordered_json> _runSmtp(MailToolCommand command, StoredAccount account);

    QString m_extraCaFile;
};
