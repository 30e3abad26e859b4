#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One message of one folder of one account, as kept in the offline cache.
// Primary key (accountId, folderPath, uid). The JSON keys are the columns of the messages table.
struct CachedMailMessage {
    QString accountId;
    QString folderPath = QStringLiteral("INBOX");
    qint64 uid = 0; // the UID, or the sequence number when the server gave no UID
    std::optional<QString> messageId;
    QString subject;
    QString senderName;
    QString senderEmail;
    QString preview;
    std::optional<QDateTime> receivedAt;
    bool isSeen = false;
    bool isFlagged = false;
    bool hasAttachments = false;
    std::optional<QString> bodyText;
    std::optional<QString> bodyHtml;
    QDateTime updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    QString recipients; // the To and Cc addresses joined with ", "

    // bodyText or bodyHtml holds more than white space.
    bool hasBody() const;
    CachedMailMessage copyWith(std::optional<bool> isSeen = std::nullopt) const;

    // Missing or null members take the defaults above; a member of the wrong JSON type throws
    // MailRecordFormatError.
    static CachedMailMessage fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const CachedMailMessage &) const = default;
};
