#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// What the last sync of one folder saw. Primary key (accountId, folderPath).
// The JSON keys are the columns of the sync_states table.
struct MailSyncState {
    QString accountId;
    QString folderPath = QStringLiteral("INBOX");
    qint64 lastUid = 0; // highest UID stored for the folder
    std::optional<qint64> uidValidity;
    std::optional<qint64> uidNext;
    std::optional<qint64> highestModSequence;
    std::optional<qint64> messageCount; // number of messages on the server
    std::optional<QDateTime> lastSyncedAt;

    static MailSyncState fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const MailSyncState &) const = default;
};
