#pragma once

#include "mail/protocol/services/mail_error.h"

#include <QString>

#include <optional>

// What a send reports: always sent on return; whether the Sent copy was filed, and why not.
struct SmtpSendResult {
    bool sent = true;
    bool savedToSent = false;
    std::optional<MailError> sentCopyError; // why the Sent copy was not filed
    bool deliveryReceiptRequested = false;  // the server offered DSN and was asked for delivery notices

    bool operator==(const SmtpSendResult &) const = default;
};

// Where a server draft was saved: the Drafts folder path and the UID the server assigned, if reported.
struct DraftSaveResult {
    QString folder;
    std::optional<qint64> uid;

    bool operator==(const DraftSaveResult &) const = default;
};
