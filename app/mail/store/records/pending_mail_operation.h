#pragma once

#include "mail/store/records/pending_mail_operation_type.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A queued operation on one message. The JSON keys are the columns of the pending_actions table,
// except that the payload map is "payload" here and its JSON text in the column "payload_json".
struct PendingMailOperation {
    QString id;
    PendingMailOperationType type = PendingMailOperationType::markSeen;
    QString accountId;
    QString folderPath = QStringLiteral("INBOX");
    std::optional<qint64> uid;
    QDateTime createdAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    qint64 attempts = 0;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();

    static PendingMailOperation fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const PendingMailOperation &) const = default;
};
